#pragma once
// Where the book search view's "Export topics..." goes: the exporter of
// topics the program registers (the book view's topic export dialog,
// TFrmExportTopics). Without one the command is disabled.

#include "store/TModule.h"

#include <functional>
#include <memory>
#include <vector>

class QWidget;

class ITopicExporter {
public:
    virtual ~ITopicExporter() = default;
    // Exports the topics (ids per module, in the modules' order) with a
    // dialog owned by the window; allowAll offers "all topics" as well.
    virtual void Execute(QWidget* owner, const TModules& modules,
                         const std::vector<std::vector<int>>& topicIds, bool allowAll) = 0;
};

// Returns the previous exporter; none leaves the command disabled.
std::shared_ptr<ITopicExporter> RegisterTopicExporter(std::shared_ptr<ITopicExporter> exporter);
ITopicExporter* TopicExporter();

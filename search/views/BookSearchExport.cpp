/*
 * Holds the one registered topic exporter in a file-level shared pointer; registering swaps it,
 * and lookups only borrow it.
 */
#include "search/views/BookSearchExport.h"

#include <utility>

namespace {
std::shared_ptr<ITopicExporter> GTopicExporter;
}

std::shared_ptr<ITopicExporter> RegisterTopicExporter(std::shared_ptr<ITopicExporter> exporter) {
    return std::exchange(GTopicExporter, std::move(exporter));
}

ITopicExporter* TopicExporter() {
    return GTopicExporter.get();
}

#pragma once
// The program's message boxes recorded while it lives, answered from a queue
// (then No).

#include "foundation/system/MessageBoxService.h"

#include <QList>
#include <QStringList>

class RecordedBoxes {
public:
    RecordedBoxes() {
        FPrevious = SetMessageBoxHandler([this](const TMessageBoxRequest& request) {
            Texts << request.text;
            Flags << request.flags;
            return Answers.isEmpty() ? IDNO : Answers.takeFirst();
        });
    }
    ~RecordedBoxes() { SetMessageBoxHandler(FPrevious); }
    QStringList Texts;
    QList<int> Flags;
    QList<int> Answers;

private:
    TMessageBoxHandler FPrevious;
};

#pragma once
// What the tests of the picture helper share: the mark that makes the
// tests' helper misbehave, and the wait for what the helper answers.

#include "platform/metafile/PictureHelper.h"

#include <QByteArray>
#include <QCoreApplication>

#include <chrono>
#include <functional>

// The picture with the mark that makes the tests' helper misbehave
// (tests/picture_helper/helper): "crash", "hang", "slow <ms>" and the rest.
inline QByteArray Misbehaving(const QByteArray& picture, const QByteArray& what) {
    return picture + "\nORVANTO-HELPER-TEST:" + what + "\n";
}

// Runs the events until the condition holds, for at most a minute (a bound
// for a fault, never a measure).
inline bool RunUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline bool NothingOnItsWay() {
    return PictureHelper::Counts().OnTheirWay == 0;
}

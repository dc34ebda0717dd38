#pragma once
// What the program's pictures as shown (MetafileCache.h) need of the
// asking layer (PictureHelper.cpp) beyond its public calls: the key an ask
// is known by, a form of AskFor that lets the holder keep the answer on the
// thread that served it, and a ticket of an answer already there.

#include "platform/metafile/PictureHelper.h"

#include <QByteArray>
#include <functional>

namespace PictureHelper::Detail {

// The ask's key: its bytes' key, kind, size, part and format.
QByteArray AskKey(const TAsk& ask);

// Called on the thread that served the request, before done is queued,
// unless every ticket was dropped before (a given-up or Pending answer is
// never kept).
using TKeep = std::function<void(const TAnswer& answer)>;

// AskFor with a keeper; receiver and done may be null (kept only).
TTicket AskFor(const TAsk& ask, QObject* receiver, TDone done, TKeep keep);

// A ticket whose answer is there: done queued to the receiver's thread.
TTicket Answered(QObject* receiver, TDone done, const TAnswer& answer);

} // namespace PictureHelper::Detail

#pragma once
// The requests another process sends the running instance over the
// instance channel (foundation/program/InstanceChannel.h): the channel's
// request kind is the request's number, its data the request's bytes, all
// integers little-endian.
//
//   OV_CD_INSTALLFILE  the UTF-16 code units of an absolute file path and
//                      one more byte (2n + 1 bytes); the running instance
//                      opens the file (a module it knows is shown, any other
//                      file goes to the install dialog). A relative path is
//                      refused: the sender resolves names against its own
//                      folder.
//   OV_CD_GOTOVERSE    a packed verse reference (4 bytes: book in bits
//                      24..30, chapter 16..23, verse 8..15, the low byte
//                      ignored), shown in the active Bible view.
//   OV_CD_CLIPMONITOR  no data; the reply is "1" while the instance shows
//                      its clipboard monitor window, else "0" (a second
//                      copy shows nothing then).
//   OV_CD_LOOKUPWORD   a block of 510 bytes of UTF-16 text ending at its
//                      first null, looked up by the book views that follow
//                      the Bible.
//   OV_CD_SHOWWINDOW   no data (what comes is not read); the running
//                      instance's main window comes to the front, as it
//                      does for every request: a start without a file
//                      asks it and ends, so that one program runs on the
//                      settings.
//
// Widget-free: the main window acts on what DecodeInstanceRequest answers.

#include <QByteArray>
#include <QString>
#include <cstdint>

constexpr uint32_t OV_CD_INSTALLFILE = 0x7C88542F;
constexpr uint32_t OV_CD_GOTOVERSE = 0xFFFF0001;
constexpr uint32_t OV_CD_LOOKUPWORD = 0xFFFF0002;
constexpr uint32_t OV_CD_CLIPMONITOR = 0xFFFF0003;
constexpr uint32_t OV_CD_SHOWWINDOW = 0xFFFF0004;
constexpr int LookupWordBlockSize = 510;

struct TInstanceRequest {
    enum TKind { None, InstallFile, GotoVerse, LookupWord, ShowWindow };
    TKind Kind = None;
    // InstallFile: the path; LookupWord: the word.
    QString Text;
    // GotoVerse: the absolute verse index (a whole chapter's first verse).
    int VerseIndex = 0;
};

// The bytes of an install request for the path.
QByteArray EncodeInstallFileRequest(const QString& path);
// The bytes of a verse request for the packed reference.
QByteArray EncodeGotoVerseRequest(uint32_t bcv);
// The 510-byte block of a look-up request (the word cut to 254 characters).
QByteArray EncodeLookupWordRequest(const QString& word);

// What the request asks for; None for a request that is to be ignored: an
// unknown kind, an install request whose path is empty or names no file, a
// verse request under 4 bytes or with an invalid reference. A look-up reads
// at most 510 bytes, up to the first null or the end, an odd last byte
// dropped. A reference to a whole chapter (verse 0) names its first verse.
TInstanceRequest DecodeInstanceRequest(uint32_t kind, const QByteArray& data);

#pragma once
// A file read byte by byte through a 4096-byte buffer: the line scanner of
// the Bible index reads the whole text this way.

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class QFile;

class TBufFileStream {
public:
    static constexpr int BufferSize = 4096;

    // Opens the file for reading; EFOpenError naming the path when it cannot.
    explicit TBufFileStream(const QString& fileName);
    ~TBufFileStream();
    TBufFileStream(const TBufFileStream&) = delete;
    TBufFileStream& operator=(const TBufFileStream&) = delete;

    // The next byte; false when none is left. With peek the position stays.
    // EFileError when the file cannot be read.
    bool ReadByte(uint8_t& byte, bool peek = false) {
        if (FPos > FCount && (FEof || !Refill()))
            return false;
        byte = FBuffer[size_t(FPos - 1)];
        if (!peek) {
            ++FPos;
            ++FConsumed;
        }
        return true;
    }

    // Moves back by count bytes within the current buffer: allowed from the
    // fourth byte of a buffer on and never before the buffer's start, else
    // EInvalidOperation "Cannot push back <count> chars to stream".
    void PushBack(int count);

    // Bytes consumed so far (pushed-back bytes not counted).
    int64_t Consumed() const { return FConsumed; }

private:
    bool Refill();

    std::unique_ptr<QFile> FFile;
    std::array<uint8_t, BufferSize> FBuffer{};
    int FPos = 1; // 1-based position of the next byte in the buffer
    int FCount = 0;
    bool FEof = false; // a refill returned less than a whole buffer
    int64_t FConsumed = 0;
};

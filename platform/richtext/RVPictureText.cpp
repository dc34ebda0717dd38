#include "platform/richtext/RVPictureText_p.h"

#include <algorithm>

namespace RVPictureText {

namespace {

constexpr size_t HexLineBytes = 64;
// Base64 is made a slice at a time (a whole number of 3-byte groups), the
// slice's text appended and let go.
constexpr qsizetype Base64Slice = 3 * 16384;

} // namespace

size_t FormSize(size_t bytes, TForm form) {
    switch (form) {
    case TForm::HexLines:
        return 2 * bytes + 2 * ((bytes + HexLineBytes - 1) / HexLineBytes);
    case TForm::Base64:
        return 4 * ((bytes + 2) / 3);
    case TForm::Base64Escaped:
        // Each "=" of the padding (one for 2 bytes left over, two for 1)
        // is written as three.
        return 4 * ((bytes + 2) / 3) + 2 * ((3 - bytes % 3) % 3);
    }
    return 0;
}

void AppendForm(std::string& out, const QByteArray& bytes, TForm form) {
    if (form == TForm::HexLines) {
        static constexpr char hex[] = "0123456789abcdef";
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
        const size_t size = size_t(bytes.size());
        for (size_t line = 0; line < size; line += HexLineBytes) {
            const size_t end = std::min(size, line + HexLineBytes);
            for (size_t i = line; i < end; ++i) {
                out += hex[data[i] >> 4];
                out += hex[data[i] & 15];
            }
            out += "\r\n";
        }
        return;
    }
    for (qsizetype from = 0; from < bytes.size(); from += Base64Slice) {
        const QByteArray slice =
            QByteArray::fromRawData(bytes.constData() + from, std::min(Base64Slice, bytes.size() - from))
                .toBase64();
        if (form == TForm::Base64)
            out.append(slice.constData(), size_t(slice.size()));
        else
            for (const char c : slice)
                if (c == '=')
                    out += "%3D";
                else
                    out += c;
    }
}

std::string TPictures::Finish(std::string text) const {
    if (FPictures.empty())
        return text;
    size_t size = text.size();
    for (const TPicture& picture : FPictures)
        size += FormSize(size_t(picture.Bytes.size()), picture.Form);
    std::string out;
    out.reserve(size);
    size_t from = 0;
    for (const TPicture& picture : FPictures) {
        out.append(text, from, picture.At - from);
        AppendForm(out, picture.Bytes, picture.Form);
        from = picture.At;
    }
    out.append(text, from, std::string::npos);
    return out;
}

std::string TPictures::FinishUtf8(const QString& text) const {
    // The text as UTF-8 piece by piece, each picture's place counted anew.
    std::string utf8;
    TPictures placed;
    qsizetype from = 0;
    for (const TPicture& picture : FPictures) {
        utf8 += QStringView(text).mid(from, qsizetype(picture.At) - from).toUtf8().toStdString();
        placed.Add(utf8.size(), picture.Bytes, picture.Form);
        from = qsizetype(picture.At);
    }
    utf8 += QStringView(text).mid(from).toUtf8().toStdString();
    return placed.Finish(std::move(utf8));
}

} // namespace RVPictureText

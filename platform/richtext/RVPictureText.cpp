/*
 * Splices pictures, written as hex lines or base64, into a finished text. FinishUtf8 converts the
 * text and carries the pictures' places over into a second TPictures, whose Finish does the
 * joining. Finish sums FormSize to reserve the room, then alternates stretches of text with
 * AppendForm. FormSize must therefore count what AppendForm writes, and pictures must be added in
 * the order of their places.
 */
#include "platform/richtext/RVPictureText.h"

#include <algorithm>

namespace RVPictureText {

namespace {

constexpr size_t HexLineBytes = 64;
// Base64 is made a slice at a time (a whole number of 3-byte groups), the
// slice's text appended and let go.
constexpr qsizetype Base64Slice = 3 * 16384;

template <class Out>
void Append(Out& out, const char* data, size_t size) {
    out.append(data, decltype(out.size())(size));
}

} // namespace

size_t FormSize(size_t bytes, TForm form) {
    switch (form) {
    case TForm::HexLines:
        // A short last line has its line end too, so lines are rounded up: 65 bytes make 130
        // digits and two line ends, 134 characters.
        return 2 * bytes + 2 * ((bytes + HexLineBytes - 1) / HexLineBytes);
    case TForm::Base64:
        return 4 * ((bytes + 2) / 3);
    // 4 bytes make 8 characters ending in two "=", which grow to 12.
    case TForm::Base64Escaped:
        // Each "=" of the padding (one for 2 bytes left over, two for 1)
        // is written as three.
        return 4 * ((bytes + 2) / 3) + 2 * ((3 - bytes % 3) % 3);
    }
    return 0;
}

template <class Out>
void AppendForm(Out& out, const QByteArray& bytes, TForm form) {
    if (form == TForm::HexLines) {
        static constexpr char hex[] = "0123456789abcdef";
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
        const size_t size = size_t(bytes.size());
        char line[2 * HexLineBytes + 2];
        for (size_t from = 0; from < size; from += HexLineBytes) {
            const size_t end = std::min(size, from + HexLineBytes);
            char* p = line;
            for (size_t i = from; i < end; ++i) {
                *p++ = hex[data[i] >> 4];
                *p++ = hex[data[i] & 15];
            }
            *p++ = '\r';
            *p++ = '\n';
            Append(out, line, size_t(p - line));
        }
        return;
    }
    // A slice before the last must be a multiple of 3 bytes, else its padding would land inside
    // the encoded data.
    for (qsizetype from = 0; from < bytes.size(); from += Base64Slice) {
        const QByteArray slice =
            QByteArray::fromRawData(bytes.constData() + from, std::min(Base64Slice, bytes.size() - from))
                .toBase64();
        const qsizetype padding = slice.endsWith("==") ? 2 : slice.endsWith('=') ? 1 : 0;
        if (form == TForm::Base64 || padding == 0) {
            Append(out, slice.constData(), size_t(slice.size()));
            continue;
        }
        Append(out, slice.constData(), size_t(slice.size() - padding));
        for (qsizetype i = 0; i < padding; ++i)
            Append(out, "%3D", 3);
    }
}

template <class Out>
Out TPictures::Finish(std::string_view text) const {
    size_t size = text.size();
    for (const TPicture& picture : FPictures)
        size += FormSize(size_t(picture.Bytes.size()), picture.Form);
    Out out;
    out.reserve(decltype(out.size())(size));
    size_t from = 0;
    for (const TPicture& picture : FPictures) {
        // Places must neither go down nor pass the text's end: the subtraction is unsigned and Add
        // checks nothing. Pictures at one place follow each other in the order added.
        Append(out, text.data() + from, picture.At - from);
        AppendForm(out, picture.Bytes, picture.Form);
        from = picture.At;
    }
    Append(out, text.data() + from, text.size() - from);
    return out;
}

template <class Out>
Out TPictures::FinishUtf8(const QString& text) const {
    // The text as UTF-8 piece by piece, each picture's place counted anew.
    QByteArray utf8;
    TPictures placed;
    qsizetype from = 0;
    for (const TPicture& picture : FPictures) {
        // At counts UTF-16 units: one "é" before a picture turns place 1 into 2. A place inside a
        // surrogate pair would split the character and lose it.
        utf8 += QStringView(text).mid(from, qsizetype(picture.At) - from).toUtf8();
        placed.Add(size_t(utf8.size()), picture.Bytes, picture.Form);
        from = qsizetype(picture.At);
    }
    utf8 += QStringView(text).mid(from).toUtf8();
    return placed.Finish<Out>(std::string_view(utf8.constData(), size_t(utf8.size())));
}

// The template bodies stand in this file, so another Out type needs its own lines here to link.
template void AppendForm(std::string&, const QByteArray&, TForm);
template void AppendForm(QByteArray&, const QByteArray&, TForm);
template std::string TPictures::Finish(std::string_view) const;
template QByteArray TPictures::Finish(std::string_view) const;
template std::string TPictures::FinishUtf8(const QString&) const;
template QByteArray TPictures::FinishUtf8(const QString&) const;

} // namespace RVPictureText

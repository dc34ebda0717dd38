#pragma once
// A writer's text whose pictures' bytes go in, in the form the text carries
// them (RTF's hex lines, base64), only when the text is finished: the
// writer keeps the picture's bytes (shared, not copied) and where they
// stand, and Finish makes the whole once, at its final size, as the string
// its caller keeps (std::string, or QByteArray for the clipboard). A
// picture of 125 MB is so held once as bytes and once in its written form,
// never as a string of its own form and again in a text grown past it.

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace RVPictureText {

enum class TForm {
    HexLines,      // RTF: two hex digits a byte, a line end after every 64 bytes
    Base64,        // an HTML data address
    Base64Escaped, // the native format's value: its padding "=" escaped as %3D
};

// The bytes in the form, as they are written.
size_t FormSize(size_t bytes, TForm form);
// Out: std::string or QByteArray.
template <class Out>
void AppendForm(Out& out, const QByteArray& bytes, TForm form);

class TPictures {
public:
    // The picture's bytes in the form at place at of the text (the
    // writer's offsets: the text's size when it writes the picture).
    void Add(size_t at, const QByteArray& bytes, TForm form) { FPictures.push_back({at, bytes, form}); }
    bool Empty() const { return FPictures.empty(); }

    // The text with the pictures in their places. Out: std::string or
    // QByteArray.
    template <class Out = std::string>
    Out Finish(std::string_view text) const;
    // The same of a UTF-16 text, written as UTF-8; places are in the
    // UTF-16 text.
    template <class Out = std::string>
    Out FinishUtf8(const QString& text) const;

private:
    struct TPicture {
        size_t At;
        QByteArray Bytes;
        TForm Form;
    };
    std::vector<TPicture> FPictures;
};

} // namespace RVPictureText

#pragma once
// A small TrueType font made in memory: every printable ASCII character is a
// box; the 'name' table holds the family names given, each a Windows
// (platform 3, Unicode encoding) record in its language. A symbol font maps
// its characters through a Windows symbol cmap (platform 3, encoding 0) at
// U+F020.., as symbol fonts do.

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

struct TTestFontName {
    int Language; // Windows language id: 1033 US English, 2052 Chinese (PRC), ...
    int NameId;   // 1 family, 2 subfamily, 4 full name, 6 PostScript name
    QString Text;
};

// A record of a 'name' table.
struct TNameRecord {
    int Platform, Encoding, Language, NameId;
    QString Text;
};

namespace TestFontDetail {

inline void Put16(QByteArray& data, int value) {
    data.append(char((value >> 8) & 0xFF));
    data.append(char(value & 0xFF));
}

inline void Put32(QByteArray& data, std::uint32_t value) {
    Put16(data, int(value >> 16));
    Put16(data, int(value & 0xFFFF));
}

inline std::uint32_t Checksum(const QByteArray& table) {
    std::uint32_t sum = 0;
    for (qsizetype i = 0; i < table.size(); i += 4) {
        std::uint32_t word = 0;
        for (int b = 0; b < 4; ++b)
            word = (word << 8) | (i + b < table.size() ? quint8(table[i + b]) : 0);
        sum += word;
    }
    return sum;
}

} // namespace TestFontDetail

// A 'name' table: header, records in the order given, then the strings in
// UTF-16BE.
inline QByteArray NameTable(const std::vector<TNameRecord>& records) {
    using namespace TestFontDetail;
    QByteArray table, strings;
    Put16(table, 0);
    Put16(table, int(records.size()));
    Put16(table, 6 + 12 * int(records.size()));
    for (const TNameRecord& r : records) {
        Put16(table, r.Platform);
        Put16(table, r.Encoding);
        Put16(table, r.Language);
        Put16(table, r.NameId);
        Put16(table, int(r.Text.size() * 2));
        Put16(table, int(strings.size()));
        for (QChar c : r.Text)
            Put16(strings, c.unicode());
    }
    return table + strings;
}

inline QByteArray MakeTestFont(std::vector<TTestFontName> names, bool symbol = false) {
    using namespace TestFontDetail;
    const int firstChar = 0x20, lastChar = 0x7E;
    const int numGlyphs = 1 + (lastChar - firstChar + 1); // .notdef, then one per character

    QByteArray head;
    Put32(head, 0x00010000);
    Put32(head, 0x00010000);
    Put32(head, 0);          // checksum adjustment
    Put32(head, 0x5F0F3CF5); // magic
    Put16(head, 0x000B);
    Put16(head, 1000); // units per em
    head.append(QByteArray(16, '\0')); // created, modified
    Put16(head, 0);
    Put16(head, 0);
    Put16(head, 500);
    Put16(head, 700);
    Put16(head, 0); // mac style
    Put16(head, 8);
    Put16(head, 2);
    Put16(head, 0); // short loca offsets
    Put16(head, 0);

    QByteArray hhea;
    Put32(hhea, 0x00010000);
    Put16(hhea, 800);
    Put16(hhea, -200);
    Put16(hhea, 0);
    Put16(hhea, 500);
    Put16(hhea, 0);
    Put16(hhea, 0);
    Put16(hhea, 500);
    Put16(hhea, 1);
    Put16(hhea, 0);
    Put16(hhea, 0);
    hhea.append(QByteArray(8, '\0'));
    Put16(hhea, 0);
    Put16(hhea, numGlyphs);

    QByteArray maxp;
    Put32(maxp, 0x00010000);
    Put16(maxp, numGlyphs);
    Put16(maxp, 4); // points
    Put16(maxp, 1); // contours
    Put16(maxp, 0);
    Put16(maxp, 0);
    Put16(maxp, 2); // zones
    maxp.append(QByteArray(18, '\0'));

    // A box: one contour of four on-curve points (deltas as 16-bit values).
    QByteArray box;
    Put16(box, 1);
    Put16(box, 50);
    Put16(box, 0);
    Put16(box, 450);
    Put16(box, 700);
    Put16(box, 3); // last point of the contour
    Put16(box, 0); // no instructions
    box.append(QByteArray(4, '\x01'));
    for (int dx : {50, 400, 0, -400})
        Put16(box, dx);
    for (int dy : {0, 0, 700, 0})
        Put16(box, dy);
    QByteArray glyf, loca, hmtx;
    Put16(loca, 0);
    for (int g = 0; g < numGlyphs; ++g) {
        if (g > 1) // .notdef and the blank stay empty
            glyf.append(box);
        Put16(loca, int(glyf.size() / 2));
        Put16(hmtx, 500);
        Put16(hmtx, 0);
    }

    const int base = symbol ? 0xF000 : 0;
    QByteArray subtable;
    const int segCount = 2;
    Put16(subtable, 4);
    Put16(subtable, 16 + segCount * 8);
    Put16(subtable, 0);
    Put16(subtable, segCount * 2);
    Put16(subtable, 4); // search range
    Put16(subtable, 1); // entry selector
    Put16(subtable, 0); // range shift
    Put16(subtable, base + lastChar);
    Put16(subtable, 0xFFFF);
    Put16(subtable, 0);
    Put16(subtable, base + firstChar);
    Put16(subtable, 0xFFFF);
    Put16(subtable, (1 - (base + firstChar)) & 0xFFFF); // glyph 1 for the first character
    Put16(subtable, 1);
    Put16(subtable, 0);
    Put16(subtable, 0);
    QByteArray cmap;
    Put16(cmap, 0);
    Put16(cmap, 1);
    Put16(cmap, 3);
    Put16(cmap, symbol ? 0 : 1);
    Put32(cmap, 12);
    cmap.append(subtable);

    std::stable_sort(names.begin(), names.end(), [](const TTestFontName& a, const TTestFontName& b) {
        return a.Language != b.Language ? a.Language < b.Language : a.NameId < b.NameId;
    });
    std::vector<TNameRecord> records;
    for (const TTestFontName& n : names)
        records.push_back({3, symbol ? 0 : 1, n.Language, n.NameId, n.Text});
    const QByteArray name = NameTable(records);

    QByteArray post;
    Put32(post, 0x00030000);
    post.append(QByteArray(28, '\0'));

    const std::map<QByteArray, QByteArray> tables = {
        {"cmap", cmap}, {"glyf", glyf}, {"head", head}, {"hhea", hhea}, {"hmtx", hmtx},
        {"loca", loca}, {"maxp", maxp}, {"name", name}, {"post", post},
    };
    QByteArray font;
    const int count = int(tables.size());
    Put32(font, 0x00010000);
    Put16(font, count);
    Put16(font, 128); // search range: 8 tables x 16
    Put16(font, 3);
    Put16(font, count * 16 - 128);
    qsizetype offset = 12 + 16 * count;
    QByteArray body;
    for (const auto& [tag, table] : tables) {
        font.append(tag);
        Put32(font, Checksum(table));
        Put32(font, std::uint32_t(offset + body.size()));
        Put32(font, std::uint32_t(table.size()));
        body.append(table);
        while (body.size() % 4)
            body.append('\0');
    }
    return font + body;
}

/*
 * Resolves language codes and names to rows of one constant table, and paints a small flag for a
 * row. A code is folded to lower case, compared with the rows, and then, when aliases are allowed,
 * taken through the pairs of long and short codes until one of them leads to a row. Languages and
 * Flags are parallel arrays: a row's position, its FlagIndex and its place in Flags are the same
 * number, so a language has to be added at the same place in both, with LanguageCount raised. An
 * array with too few rows still compiles, its remaining rows zero-filled. The tables are constant,
 * so the calls need no set order.
 */
#include "markup/document/LanguageTable.h"

#include "foundation/base/ovExceptions.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <array>
#include <string_view>

namespace {

// clang-format off
constexpr std::array<TLangRec, LanguageCount> Languages{{
    {u"afr", u"Afrikaans", 0}, {u"sqi", u"Albanian", 1}, {u"amh", u"Amharic", 2}, {u"ara", u"Arabic", 3},
    {u"hye", u"Armenian", 4}, {u"eus", u"Basque", 5}, {u"bul", u"Bulgarian", 6}, {u"chi", u"Chinese", 7},
    {u"scr", u"Croatian", 8}, {u"ces", u"Czech", 9}, {u"dan", u"Danish", 10}, {u"nld", u"Dutch", 11},
    {u"eng", u"English", 12}, {u"epo", u"Esperanto", 13}, {u"est", u"Estonian", 14}, {u"fin", u"Finnish", 15},
    {u"fre", u"French", 16}, {u"kat", u"Georgian", 17}, {u"deu", u"German", 18}, {u"gre", u"Greek", 19},
    {u"hat", u"Haitian", 20}, {u"heb", u"Hebrew", 21}, {u"hun", u"Hungarian", 22}, {u"isl", u"Icelandic", 23},
    {u"ind", u"Indonesian", 24}, {u"mga", u"Irish", 25}, {u"ita", u"Italian", 26}, {u"jpn", u"Japanese", 27},
    {u"kor", u"Korean", 28}, {u"lat", u"Latin", 29}, {u"lav", u"Latvian", 30}, {u"lit", u"Lithuanian", 31},
    {u"msa", u"Malay", 32}, {u"mri", u"Maori", 33}, {u"nor", u"Norwegian", 34}, {u"fas", u"Persian", 35},
    {u"pol", u"Polish", 36}, {u"por", u"Portuguese", 37}, {u"rum", u"Romanian", 38}, {u"rus", u"Russian", 39},
    {u"srp", u"Serbian", 40}, {u"slo", u"Slovak", 41}, {u"som", u"Somali", 42}, {u"spa", u"Spanish", 43},
    {u"swe", u"Swedish", 44}, {u"tgl", u"Tagalog", 45}, {u"tha", u"Thai", 46}, {u"tur", u"Turkish", 47},
    {u"ukr", u"Ukrainian", 48}, {u"vie", u"Vietnamese", 49}, {u"cym", u"Welsh", 50}, {u"tam", u"Tamil", 51},
    {u"sco", u"Scots", 52}, {u"bel", u"Belarusian", 53}, {u"ben", u"Bengali", 54}, {u"tib", u"Tibetan", 55},
    {u"mya", u"Burmese", 56}, {u"ceb", u"Cebuano", 57}, {u"fij", u"Fijian", 58}, {u"gla", u"Gaelic", 59},
    {u"hin", u"Hindi", 60}, {u"hmn", u"Hmong", 61}, {u"khm", u"Khmer", 62}, {u"lao", u"Lao", 63},
    {u"ltz", u"Luxembourgish", 64}, {u"mkd", u"Macedonian", 65}, {u"mon", u"Mongolian", 66},
    {u"nep", u"Nepali", 67}, {u"sin", u"Sinhala", 68}, {u"slv", u"Slovenian", 69}, {u"swa", u"Swahili", 70},
    {u"tel", u"Telugu", 71}, {u"uzb", u"Uzbek", 72}, {u"urd", u"Urdu", 73}, {u"br", u"Brazilian Portuguese", 74},
    {u"mlg", u"Malagasy", 75}, {u"cat", u"Catalan", 76},
}};

// Three-letter and two-letter codes, in the order lookups try them (the
// first match wins, repeats included).
constexpr std::string_view CodePairs =
    "aar aa,abk ab,afr af,aka ak,alb sq,sqi sq,amh am,ara ar,arg an,arm hy,hye hy,asm as,ava av,ave ae,"
    "aym ay,aze az,bak ba,bam bm,baq eu,eus eu,bel be,ben bn,bih bh,bis bi,bod bo,bos bs,bre br,bul bg,"
    "enm en,ang en,bur my,cat ca,ces cs,cze cs,cha ch,che ce,chi zh,zho zh,chu cu,chv cv,cor kw,cos co,"
    "cre cr,cym cy,wel cy,cze cs,ces cs,dan da,deu de,ger de,gmh de,goh de,gem de,div dv,dut nl,nla nl,"
    "dum nl,nld nl,dzo dz,ell gr,el gr,gre gr,grc gr,eng en,epo eo,est et,eus eu,baq eu,ewe ee,fao fo,"
    "fas fa,per fa,fij fj,fin fi,fra fr,fre fr,fre fr,fra fr,fre fr,fry fy,ful ff,geo ka,gai ga,iri ga,"
    "sga ga,mga ga,kat ka,ger de,deu de,gla gd,gle ga,mga ga,glg gl,glv gv,gre el,ell el,grn gn,guj gu,"
    "hat ht,hau ha,heb he,her hz,hin hi,hmo ho,hrv hr,scr hr,hun hu,hye hy,arm hy,ibo ig,ice is,isl is,"
    "ido io,iii ii,iku iu,ile ie,ina ia,ind id,ipk ik,isl is,ice is,ita it,jav jv,jpn ja,kal kl,kan kn,"
    "kas ks,kat ka,geo ka,kau kr,kaz kk,khm km,kik ki,kin rw,kir ky,kom kv,kon kg,kor ko,kua kj,kur ku,"
    "lao lo,lat la,lav lv,lim li,lin ln,lit lt,ltz lb,lub lu,lug lg,mac mk,mkd mk,mah mh,mal ml,mao mi,"
    "mri mi,mar mr,may ms,msa ms,mkd mk,mac mk,mlg mg,mlt mt,mol mo,mon mn,mri mi,mao mi,msa ms,may ms,"
    "mya my,bur my,nau na,nav nv,nbl nr,nde nd,ndo ng,nep ne,nld nl,dut nl,nno nn,nob nb,nor no,nya ny,"
    "oci oc,oji oj,ori or,orm om,oss os,pan pa,per fa,fas fa,pli pi,pol pl,por pt,pus ps,que qu,roh rm,"
    "ron ro,rum ro,rum ro,ron ro,run rn,rus ru,sag sg,san sa,scc sr,srp sr,scr hr,hrv hr,sin si,slk sk,"
    "slo sk,slo sk,slk sk,slv sl,sme se,smo sm,sna sn,snd sd,som so,sot st,spa es,esl es,sqi sq,alb sq,"
    "srd sc,srp sr,scc sr,ssw ss,sun su,swa sw,swe sv,sve sv,tah ty,tam ta,tat tt,tel te,tgk tg,tgl tl,"
    "tha th,tib bo,bod bo,tir ti,ton to,tsn tn,tso ts,tuk tk,tur tr,ota tr,twi tw,uig ug,ukr uk,urd ur,"
    "uzb uz,ven ve,vie vi,vol vo,wel cy,cym cy,wln wa,wol wo,xho xh,yid yi,yor yo,zha za,zho zh,chi zh,"
    "zul zu";
// clang-format on

struct TCodePair {
    // Both are views into CodePairs, which lives as long as the program, so a pair may be kept
    // after the walk. Long is not three letters in every entry: "el gr" has two, and LookUp
    // without aliases finds no row for such a code.
    std::string_view Long, Short;
};

// The pairs in order; each entry of CodePairs is "xxx yy" or "xx yy".
template <class Fn>
void ForEachPair(Fn&& fn) {
    // Walks the text without copying it and stops as soon as fn returns true, which is how the
    // lookups make the first match win. The last entry has no comma after it, so its end is taken
    // as the end of the text; at then lies one past the size and the loop ends.
    size_t at = 0;
    while (at < CodePairs.size()) {
        size_t end = CodePairs.find(',', at);
        if (end == std::string_view::npos)
            end = CodePairs.size();
        const std::string_view entry = CodePairs.substr(at, end - at);
        const size_t blank = entry.find(' ');
        if (fn(TCodePair{entry.substr(0, blank), entry.substr(blank + 1)}))
            return;
        at = end + 1;
    }
}

// Widens a piece of the pair text so that it can be compared with a QString. The length is passed
// along because a view into CodePairs is not ended by a null character.
QString Latin1(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

// A plain scan over the rows, comparing exactly, so the code must already be in lower case. What
// it returns is the row's FlagIndex, which the callers use as the row's position; the two must
// stay equal.
int RowOfCode(const QString& code) {
    for (const TLangRec& row : Languages)
        if (code == QStringView(row.Code))
            return row.FlagIndex;
    return -1;
}

// Declared ahead because LookUp and LookUpShort call each other.
int LookUp(const QString& code, bool allowAliases);

// Tries each long code paired with the short one until one of them is a row. For "sq" the pair
// "alb sq" comes first, "alb" is no row, and the walk goes on to "sqi sq", which gives row 1.
int LookUpShort(const QString& code) {
    int found = -1;
    ForEachPair([&](const TCodePair& pair) {
        // Aliases are switched off for the inner call: it then ends at the row table, and the two
        // functions cannot call each other without end.
        if (Latin1(pair.Short) == code)
            found = LookUp(Latin1(pair.Long), false);
        return found != -1;
    });
    return found;
}

// Expects a code in lower case. A code that is neither two nor three characters long, the empty
// one included, passes every test and gives -1.
int LookUp(const QString& code, bool allowAliases) {
    int result = -1;
    if (code.size() == 3)
        result = RowOfCode(code);
    // A two-letter code is not compared with the rows themselves; it finds its row through the
    // long codes paired with it.
    if (allowAliases && code.size() == 2)
        result = LookUpShort(code);
    // Reached by a three-letter code that is no row itself. "ger" goes by way of "ger de" to "de",
    // whose first pair "deu de" names row 18, German.
    if (allowAliases && result == -1 && code.size() == 3) {
        ForEachPair([&](const TCodePair& pair) {
            if (Latin1(pair.Long) == code)
                result = LookUpShort(Latin1(pair.Short));
            // A pair whose short code leads to no row does not end the search, since the same long
            // code may stand in a later pair.
            return result != -1;
        });
    }
    return result;
}

// Flags drawn from a few shapes. Colours are 0xRRGGBB.
enum class TShape : char {
    Bands,      // horizontal bands, top to bottom
    Stripes,    // vertical stripes, hoist to fly
    Nordic,     // c0 field, c1 cross, c2 inner cross (or none)
    Cross,      // c0 field, c1 centred cross
    Saltire,    // c0 field, c1 diagonals
    Union,      // c0 field, c1 diagonals, c2 cross
    Triangle,   // bands of c0..c[n-2], a hoist triangle of the last colour
    Canton,     // nine stripes of c0 and c1, a canton of c2
    Corner,     // c0 field, a small canton of c1
    Disc,       // c0 field, c1 disc
    HalfDiscs,  // c0 field, a disc with c1 above and c2 below
    Rhombus,    // c0 field, c1 rhombus, c2 disc
    HoistBand,  // a hoist band of c0, then bands c1 and c2
};

// One flag as data for DrawFlag. Count sets the number of bands or stripes, and for Nordic whether
// there is an inner cross; the other shapes read fixed places of Colors and do not look at it.
// Places of Colors that a row leaves out are zero, which is black.
struct TFlag {
    TShape Shape;
    int Count;
    // Nine places are as many as the longest row needs, the nine bands of "cat". A Count above
    // nine would make DrawFlag read past the end.
    std::array<unsigned, 9> Colors;
    // All ones lies above the largest 0xRRGGBB value, so it cannot be mistaken for a colour, and a
    // white mark, 0xFFFFFF, remains possible.
    unsigned Emblem = 0xFFFFFFFF; // a small centred mark, none when all ones
};

constexpr unsigned FlagRed = 0xD52B1E, FlagWhite = 0xFFFFFF, FlagBlue = 0x0033A0, FlagGreen = 0x009A44, FlagYellow = 0xFFD100,
                   FlagBlack = 0x000000, FlagOrange = 0xFF8C00, FlagNavy = 0x000080, FlagSky = 0x4189DD, FlagMaroon = 0x9E3039,
                   FlagSaffron = 0xFF9933, FlagGold = 0xFFCE00;

using enum TShape;
// clang-format off
const std::array<TFlag, LanguageCount> Flags{{
    {Triangle, 3, {FlagRed, FlagBlue, FlagGreen}},                 // afr
    {Disc, 2, {FlagRed, FlagBlack}},                           // sqi
    {Bands, 3, {FlagGreen, FlagYellow, FlagRed}, FlagBlue},            // amh
    {Disc, 2, {0x006C35, FlagWhite}},                      // ara
    {Bands, 3, {FlagRed, FlagBlue, FlagOrange}},                   // hye
    {Union, 3, {FlagRed, FlagGreen, FlagWhite}},                   // eus
    {Bands, 3, {FlagWhite, FlagGreen, FlagRed}},                   // bul
    {Corner, 2, {0xDE2910, FlagYellow}},                   // chi
    {Bands, 3, {FlagRed, FlagWhite, FlagBlue}, FlagRed},               // scr
    {Triangle, 3, {FlagWhite, FlagRed, FlagBlue}},                 // ces
    {Nordic, 2, {0xC8102E, FlagWhite}},                    // dan
    {Bands, 3, {0xAE1C28, FlagWhite, 0x21468B}},           // nld
    {Union, 3, {0x012169, FlagWhite, 0xC8102E}},           // eng
    {Corner, 2, {FlagGreen, FlagWhite}},                       // epo
    {Bands, 3, {0x0072CE, FlagBlack, FlagWhite}},              // est
    {Nordic, 2, {FlagWhite, 0x003580}},                    // fin
    {Stripes, 3, {0x0055A4, FlagWhite, 0xEF4135}},         // fre
    {Cross, 2, {FlagWhite, FlagRed}},                          // kat
    {Bands, 3, {FlagBlack, 0xDD0000, FlagGold}},               // deu
    {Canton, 3, {0x0D5EAF, FlagWhite, 0x0D5EAF}},          // gre
    {Bands, 2, {0x00209F, 0xD21034}, FlagWhite},           // hat
    {Bands, 5, {FlagWhite, FlagBlue, FlagWhite, FlagBlue, FlagWhite}},     // heb
    {Bands, 3, {0xCE2939, FlagWhite, 0x477050}},           // hun
    {Nordic, 3, {0x02529C, FlagWhite, 0xDC1E35}},          // isl
    {Bands, 2, {FlagRed, FlagWhite}},                          // ind
    {Stripes, 3, {0x169B62, FlagWhite, 0xFF883E}},         // mga
    {Stripes, 3, {0x009246, FlagWhite, 0xCE2B37}},         // ita
    {Disc, 2, {FlagWhite, 0xBC002D}},                      // jpn
    {HalfDiscs, 3, {FlagWhite, 0xCD2E3A, 0x0047A0}},       // kor
    {Stripes, 2, {FlagYellow, FlagWhite}},                     // lat
    {Bands, 3, {FlagMaroon, FlagWhite, FlagMaroon}},               // lav
    {Bands, 3, {0xFDB913, 0x006A44, 0xC1272D}},        // lit
    {Canton, 3, {0xCC0001, FlagWhite, 0x010066}},          // msa
    {Corner, 2, {0x00247D, 0xCC142B}},                 // mri
    {Nordic, 3, {0xBA0C2F, FlagWhite, 0x00205B}},          // nor
    {Bands, 3, {0x239F40, FlagWhite, 0xDA0000}},           // fas
    {Bands, 2, {FlagWhite, 0xDC143C}},                     // pol
    {Stripes, 2, {0x006600, 0xFF0000}, FlagYellow},        // por
    {Stripes, 3, {0x002B7F, 0xFCD116, 0xCE1126}},      // rum
    {Bands, 3, {FlagWhite, 0x0039A6, 0xD52B1E}},           // rus
    {Bands, 3, {0xC6363C, 0x0C4076, FlagWhite}, FlagRed},      // srp
    {Bands, 3, {FlagWhite, 0x0B4EA2, 0xEE1C25}, FlagRed},      // slo
    {Disc, 2, {FlagSky, FlagWhite}},                           // som
    {Bands, 3, {0xAA151B, 0xF1BF00, 0xAA151B}},        // spa
    {Nordic, 2, {0x006AA7, 0xFECC00}},                 // swe
    {Triangle, 3, {0x0038A8, 0xCE1126, FlagWhite}},        // tgl
    {Bands, 5, {0xA51931, FlagWhite, 0x2D2A4A, FlagWhite, 0xA51931}}, // tha
    {Disc, 2, {0xE30A17, FlagWhite}},                      // tur
    {Bands, 2, {0x0057B7, 0xFFD700}},                  // ukr
    {Disc, 2, {0xDA251D, FlagYellow}},                     // vie
    {Bands, 2, {FlagWhite, 0x00B140}, FlagRed},                // cym
    {Bands, 3, {FlagSaffron, FlagWhite, 0x138808}, FlagNavy},      // tam
    {Saltire, 2, {0x005EB8, FlagWhite}},                   // sco
    {Bands, 3, {0xC8313E, 0xC8313E, 0x4AA657}},        // bel
    {Disc, 2, {0x006A4E, 0xF42A41}},                   // ben
    {Bands, 4, {FlagRed, FlagBlue, FlagRed, FlagBlue}, FlagYellow},        // tib
    {Bands, 3, {0xFECB00, 0x34B233, 0xEA2839}, FlagWhite}, // mya
    {Triangle, 3, {0x0038A8, 0xCE1126, FlagWhite}},        // ceb
    {Corner, 2, {0x68BFE5, 0xCE1126}},                 // fij
    {Saltire, 2, {0x005EB8, FlagWhite}},                   // gla
    {Bands, 3, {FlagSaffron, FlagWhite, 0x138808}, FlagNavy},      // hin
    {Bands, 3, {FlagBlue, FlagWhite, FlagBlue}},                   // hmn
    {Bands, 4, {0x032EA1, 0xE00025, 0xE00025, 0x032EA1}, FlagWhite}, // khm
    {Bands, 4, {0xCE1126, 0x002868, 0x002868, 0xCE1126}, FlagWhite}, // lao
    {Bands, 3, {0xEF3340, FlagWhite, 0x00A3E0}},           // ltz
    {Disc, 2, {0xD20000, 0xFFE600}},                   // mkd
    {Stripes, 3, {0xC4272F, 0x015197, 0xC4272F}},      // mon
    {Triangle, 2, {FlagWhite, 0xDC143C}},                  // nep
    {Stripes, 4, {0x00534E, 0xFF7300, 0x8D153A, 0x8D153A}}, // sin
    {Bands, 3, {FlagWhite, 0x005DA4, 0xED1C24}, FlagWhite},    // slv
    {Bands, 3, {FlagBlack, 0xBB0000, 0x006600}, FlagWhite},    // swa
    {Bands, 3, {FlagSaffron, FlagWhite, 0x138808}, FlagNavy},      // tel
    {Bands, 3, {0x0099B5, FlagWhite, 0x1EB53A}},           // uzb
    {Stripes, 4, {FlagWhite, 0x01411C, 0x01411C, 0x01411C}}, // urd
    {Rhombus, 3, {0x009C3B, 0xFFDF00, 0x002776}},      // br
    {HoistBand, 3, {FlagWhite, 0xFC3D32, 0x007E3A}},       // mlg
    {Bands, 9, {FlagYellow, FlagRed, FlagYellow, FlagRed, FlagYellow, FlagRed, FlagYellow, FlagRed, FlagYellow}}, // cat
}};
// clang-format on

constexpr int FlagWidth = 16, FlagHeight = 11;

// Takes the colour apart byte by byte: 0xD52B1E becomes red 213, green 43 and blue 30. The masks
// keep each part within the 0 to 255 that QColor accepts and drop anything above the 24 bits.
QColor Rgb(unsigned c) { return QColor(int(c >> 16) & 0xFF, int(c >> 8) & 0xFF, int(c) & 0xFF); }

// Bands of equal share over a length; the rounding goes to the last ones.
int Edge(int i, int count, int length) { return i * length / count; }

// Paints one flag with its top left corner at the painter's origin, later shapes over earlier
// ones. The pen, brush and antialiasing it sets are not put back, so a painter used for more than
// one flag would carry them into the next.
void DrawFlag(QPainter& p, const TFlag& f) {
    const int w = FlagWidth, h = FlagHeight;
    const auto c = [&](int i) { return Rgb(f.Colors[size_t(i)]); };
    // The first colour covers the whole picture before anything else. Nordic, Cross, Saltire,
    // Corner, Disc and others paint just their figure and count on this field behind it.
    p.fillRect(0, 0, w, h, c(0));
    switch (f.Shape) {
    case Bands:
        // Each height is the difference of two edges, so the bands meet without gaps and fill all
        // 11 rows: three bands have edges 0, 3, 7 and 11, thus heights 3, 4 and 4. A colour given
        // twice in a row makes a wider band, as in "khm", where edges 0, 2, 5, 8 and 11 leave a
        // red middle of 6 rows.
        for (int i = 0; i < f.Count; ++i)
            p.fillRect(0, Edge(i, f.Count, h), w, Edge(i + 1, f.Count, h) - Edge(i, f.Count, h), c(i));
        break;
    case Stripes:
        // The same division across the width: three stripes have edges 0, 5, 10 and 16, and so
        // widths 5, 5 and 6.
        for (int i = 0; i < f.Count; ++i)
            p.fillRect(Edge(i, f.Count, w), 0, Edge(i + 1, f.Count, w) - Edge(i, f.Count, w), h, c(i));
        break;
    case Nordic:
        // The upright bar takes columns 4 to 6, left of the middle, and the level bar rows 4 to 6.
        p.fillRect(4, 0, 3, h, c(1));
        p.fillRect(0, 4, w, 3, c(1));
        // The inner cross is one pixel wide, in column 5 and row 5, so that one pixel of the outer
        // cross stays visible on either side of it.
        if (f.Count > 2) {
            p.fillRect(5, 0, 1, h, c(2));
            p.fillRect(0, 5, w, 1, c(2));
        }
        break;
    case Cross:
        // Columns 7 and 8 are the middle of 16, and rows 4 to 6 the middle of 11, with four rows
        // of field above and below.
        p.fillRect(7, 0, 2, h, c(1));
        p.fillRect(0, 4, w, 3, c(1));
        break;
    case Saltire:
    case Union:
        p.setPen(QPen(c(1), 2));
        // The far ends lie at 16 and 11, just outside the picture, so the diagonals run right into
        // the corners; the painter cuts off what falls outside.
        p.drawLine(0, 0, w, h);
        p.drawLine(0, h, w, 0);
        if (f.Shape == Union) {
            // Painted after the diagonals so that the upright cross covers the place where they
            // meet.
            p.fillRect(6, 0, 4, h, c(2));
            p.fillRect(0, 4, w, 3, c(2));
        }
        break;
    case Triangle: {
        // The last colour belongs to the triangle and the ones before it to the bands: Count 3
        // gives two bands, of 5 and 6 rows, and Count 2, as for "nep", a single one over the whole
        // picture.
        const int bands = f.Count - 1;
        for (int i = 0; i < bands; ++i)
            p.fillRect(0, Edge(i, bands, h), w, Edge(i + 1, bands, h) - Edge(i, bands, h), c(i));
        p.setPen(Qt::NoPen);
        p.setBrush(c(bands));
        // With 11 rows there is no edge at half height, so the tip is blunt, from y 5 to y 6,
        // which centres it on the middle row.
        p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(7, h / 2), QPoint(7, h / 2 + 1), QPoint(0, h)}));
        break;
    }
    case Canton:
        // Nine stripes do not divide 11 rows evenly: the edges are 0, 1, 2, 3, 4, 6, 7, 8, 9 and
        // 11, so the fifth and the ninth stripe are two rows high. Even stripes take the first
        // colour and odd ones the second.
        for (int i = 0; i < 9; ++i)
            p.fillRect(0, Edge(i, 9, h), w, Edge(i + 1, 9, h) - Edge(i, 9, h), c(i % 2));
        // Six rows end exactly at the lower edge of the fifth stripe, so the canton does not cut
        // through a stripe.
        p.fillRect(0, 0, 7, 6, c(2));
        break;
    case Corner:
        // Starts at 1, 1 to leave a margin of one pixel of the field above and to the left.
        p.fillRect(1, 1, 5, 4, c(1));
        break;
    case Disc:
    case HalfDiscs:
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c(1));
        if (f.Shape == Disc) {
            // A box of 7 by 7 from 4.5, 2 has its centre at 8, 5.5, the exact middle of the
            // picture. The half pixel is why the box is a QRectF.
            p.drawEllipse(QRectF(4.5, 2, 7, 7));
        } else {
            // Angles of drawPie are in sixteenths of a degree and run counter-clockwise from three
            // o'clock, so 0 to 180 degrees is the upper half and the next 180 the lower one.
            p.drawPie(QRectF(4.5, 2, 7, 7), 0, 180 * 16);
            p.setBrush(c(2));
            p.drawPie(QRectF(4.5, 2, 7, 7), 180 * 16, 180 * 16);
        }
        break;
    case Rhombus:
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c(1));
        p.drawPolygon(QPolygonF({QPointF(1.5, h / 2.0), QPointF(w / 2.0, 1), QPointF(w - 1.5, h / 2.0),
                                 QPointF(w / 2.0, h - 1.0)}));
        p.setBrush(c(2));
        // The disc of 5 by 5 has its centre at 8, 5.5, the same as the rhombus.
        p.drawEllipse(QRectF(5.5, 3, 5, 5));
        break;
    case HoistBand:
        // The hoist band is what remains of the field in columns 0 to 4. The upper band gets 5
        // rows and the lower one the other 6.
        p.fillRect(5, 0, w - 5, h / 2, c(1));
        p.fillRect(5, h / 2, w - 5, h - h / 2, c(2));
        break;
    }
    // Comes last so that the mark lies over whatever the shape painted. It takes columns 6 to 9
    // and rows 4 to 6, the middle of the picture.
    if (f.Emblem != 0xFFFFFFFF)
        p.fillRect(6, 4, 4, 3, Rgb(f.Emblem));
}

} // namespace

// The row returned is part of the constant table, so the reference stays valid for the whole run.
// Unlike LanguageFlag, which answers a bad index with a null image, this throws.
const TLangRec& LanguageRow(int index) {
    if (index < 0 || index >= LanguageCount)
        throw ERangeError(QStringLiteral("Language index out of range: %1").arg(index));
    return Languages[size_t(index)];
}

int LanguageCodeToIndex(QStringView code, bool allowAliases) {
    // The codes are 8-bit text; only ASCII letters fold.
    QString lower = code.toString();
    // Adding 32 turns "A", 65, into "a", 97. The tables hold lower-case codes, so folding the
    // input is enough; any other character stays as it is and matches no code.
    for (QChar& ch : lower)
        if (ch >= u'A' && ch <= u'Z')
            ch = QChar(ch.unicode() + 32);
    return LookUp(lower, allowAliases);
}

int LanguageFlagIndex(QStringView code) {
    const int index = LanguageCodeToIndex(code, true);
    // The -1 has to be caught before the index is used, since as a size_t it would be a huge
    // position.
    return index < 0 ? -1 : Languages[size_t(index)].FlagIndex;
}

// An unknown code comes back as it was given, in its own case: "GER" gives "German", but "XYZ"
// gives "XYZ".
QString LanguageName(QStringView code) {
    const int index = LanguageCodeToIndex(code, true);
    return index < 0 ? code.toString() : QString::fromUtf16(Languages[size_t(index)].Name);
}

int LanguageIndexByName(QStringView name) {
    // Both sides go through this fold because the names in the table have capitals. "german"
    // therefore finds row 18.
    const auto fold = [](QChar ch) { return ch >= u'A' && ch <= u'Z' ? QChar(ch.unicode() + 32) : ch; };
    for (int i = 0; i < LanguageCount; ++i) {
        const QStringView rowName(Languages[size_t(i)].Name);
        // Equal lengths are settled first, so that the loop below can use one index for both texts
        // without running past either. An empty name matches no row.
        if (rowName.size() != name.size())
            continue;
        bool equal = true;
        for (qsizetype k = 0; k < name.size() && equal; ++k)
            equal = fold(rowName[k]) == fold(name[k]);
        if (equal)
            return i;
    }
    return -1;
}

QImage LanguageFlag(int index) {
    if (index < 0 || index >= LanguageCount)
        return {};
    QImage image(FlagWidth, FlagHeight, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so they are given a value before the painter starts.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Flags has no code of its own to check against: the position alone ties a picture to its
    // language.
    DrawFlag(painter, Flags[size_t(index)]);
    return image;
}

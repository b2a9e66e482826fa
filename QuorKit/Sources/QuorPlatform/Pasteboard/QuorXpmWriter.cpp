/*
 * Encodes a picture as XPM text in two passes over its pixels. The first marks every opaque RGB
 * value in a bit set and notes whether any pixel is fully transparent. Counting then numbers the
 * colours in increasing RGB order. The second pass writes the header, the colour table and each
 * pixel as a fixed-width code of its colour's number, with number 0 reserved for None when used.
 */
#include "QuorPlatform/Pasteboard/QuorXpmWriter.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace quor::platform::XpmWriter {
namespace {
// The characters a colour's code is made of: none of them ends a string or escapes in the C-like
// text XPM is.
constexpr char codeCharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+@";
constexpr int codeBase = 64;
static_assert(sizeof(codeCharacters) - 1 == codeBase);

// Every RGB value in use, one bit each (2 MB), with the count of those before each word: a
// colour's number is found in constant time, with no map of millions of entries.
class ColourSet {
public:
    // Both vectors have 262144 words: m_bits takes 2 MB, m_before 1 MB.
    ColourSet() : m_bits(words, 0), m_before(words, 0) {}

    // The top 18 bits of the 24-bit value pick the word, the low 6 the bit; write() masks each
    // value to 24 bits first.
    void insert(quint32 rgb) { m_bits[rgb >> 6] |= std::uint64_t{1} << (rgb & 63); }
    // Runs after the last insert and before size or numberOf, which read the running counts it
    // fills.
    void count()
    {
        quint32 total = 0;
        for (std::size_t word = 0; word < words; ++word) {
            m_before[word] = total;
            total += static_cast<quint32>(std::popcount(m_bits[word]));
        }
        m_total = total;
    }
    quint32 size() const { return m_total; }
    quint32 numberOf(quint32 rgb) const
    {
        // Keeps the bits below the value's own bit: e.g. rgb 130 is word 2, bit 2, so its number
        // is the count before word 2 plus the set bits 0 and 1 there.
        const std::uint64_t lower = m_bits[rgb >> 6] & ((std::uint64_t{1} << (rgb & 63)) - 1);
        return m_before[rgb >> 6] + static_cast<quint32>(std::popcount(lower));
    }
    // Calls `use` with each RGB value in use, in increasing order (their numbers' order).
    template <typename Use>
    void forEach(const Use& use) const
    {
        for (std::size_t word = 0; word < words; ++word) {
            // Clearing the lowest set bit each step visits every set bit once, lowest first.
            for (std::uint64_t bits = m_bits[word]; bits != 0; bits &= bits - 1) {
                use(static_cast<quint32>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
            }
        }
    }

private:
    static constexpr std::size_t words = (std::size_t{1} << 24) / 64;
    std::vector<std::uint64_t> m_bits;
    std::vector<quint32> m_before;
    quint32 m_total = 0;
};

// Least significant digit first, always width digits, so every code has the same length and
// smaller numbers are padded with '0'.
void appendCode(QByteArray& out, quint32 number, int width)
{
    for (int digit = 0; digit < width; ++digit) {
        out.append(codeCharacters[number % codeBase]);
        number /= codeBase;
    }
}

void appendHex(QByteArray& out, int value)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.append(hex[(value >> 4) & 0xf]);
    out.append(hex[value & 0xf]);
}
} // namespace

QByteArray write(const QImage& picture)
{
    if (picture.isNull()) {
        return {};
    }
    const bool alpha = picture.hasAlphaChannel();
    const QImage image = picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    ColourSet colours;
    bool transparent = false;
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            // A fully transparent pixel gets no colour of its own; a partly transparent one keeps
            // only its RGB.
            if (alpha && qAlpha(line[x]) == 0) {
                transparent = true;
            } else {
                colours.insert(line[x] & 0xffffff);
            }
        }
    }
    colours.count();
    // "None", when used, is colour number 0.
    const quint32 first = transparent ? 1 : 0;
    const quint32 count = colours.size() + first;
    int codeWidth = 1;
    // The smallest width whose 64^width codes cover count: 64 colours fit one character, 65 need
    // two, 4097 need three.
    for (quint64 codes = codeBase; codes < count; codes *= codeBase) {
        ++codeWidth;
    }

    QByteArray out;
    // Room for the header, each colour line and each row with its quotes, so the appends rarely
    // reallocate.
    out.reserve(64 + static_cast<qsizetype>(count) * (codeWidth + 16)
                + static_cast<qsizetype>(height) * (static_cast<qsizetype>(width) * codeWidth + 4));
    out.append("/* XPM */\nstatic char *image[]={\n\"");
    out.append(QByteArray::number(width) + ' ' + QByteArray::number(height) + ' ' + QByteArray::number(count) + ' '
               + QByteArray::number(codeWidth));
    out.append("\",\n");
    if (transparent) {
        out.append('"');
        appendCode(out, 0, codeWidth);
        out.append(" c None\",\n");
    }
    quint32 number = first;
    // Visits colours in the same increasing order numberOf counts in, so table numbers match pixel
    // codes.
    colours.forEach([&](quint32 rgb) {
        out.append('"');
        appendCode(out, number++, codeWidth);
        out.append(" c #");
        appendHex(out, qRed(rgb));
        appendHex(out, qGreen(rgb));
        appendHex(out, qBlue(rgb));
        out.append("\",\n");
    });
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        out.append('"');
        for (int x = 0; x < width; ++x) {
            const bool none = alpha && qAlpha(line[x]) == 0;
            // Opaque colours are shifted by first so they never take code 0 when None uses it.
            appendCode(out, none ? 0 : first + colours.numberOf(line[x] & 0xffffff), codeWidth);
        }
        // The last row closes the array instead of continuing it.
        out.append(y + 1 < height ? "\",\n" : "\"};\n");
    }
    return out;
}

} // namespace quor::platform::XpmWriter

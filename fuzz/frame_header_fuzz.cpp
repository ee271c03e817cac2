// DecodeHeader, CalcFrameLength and IsValid against the header layout and the tables.
// Input: the header word (4 bytes, first byte most significant), then FileLength,
// FileDate (4 bytes each, little-endian), the Duration the record held before (2 bytes),
// and a sample rate and bit rate (4 bytes each) for CalcFrameLength on arbitrary values.
#include "FuzzCheck.h"

#include "MpegInfo/FrameHeader.h"

#include <cstring>

namespace {

template <class T> T Take(const uint8_t*& data, size_t& size)
{
    T value{};
    const size_t n = size < sizeof value ? size : sizeof value;
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
}

void CheckDecode(uint32_t word, const TMPEGFileInfo& before)
{
    TMPEGFileInfo info = before;
    const bool result = DecodeHeader(word, info);

    // Fields outside the header are never touched.
    FUZZ_CHECK(info.FileLength == before.FileLength && info.FileDate == before.FileDate && info.TagId == before.TagId &&
                   info.Genre == before.Genre,
               "word %08X", word);
    FUZZ_CHECK(result == IsValid(info), "word %08X", word);

    const bool synced = (word & 0xFFE00000u) == 0xFFE00000u;
    static constexpr uint8_t versionOf[4] = {3, 0, 2, 1};
    const uint8_t version = synced ? versionOf[(word >> 19) & 3] : 0;
    if (version == 0) {
        FUZZ_CHECK(!result, "word %08X: no sync or reserved version, yet valid", word);
        FUZZ_CHECK(info.Version == 0 && info.Layer == 0 && info.SampleRate == 0 && info.BitRate == 0 &&
                       info.Mode == 0 && info.FrameLength == 0 && !info.Copyright && !info.Original &&
                       !info.ErrorProt && !info.Padding,
                   "word %08X: header fields not cleared", word);
        FUZZ_CHECK(info.Duration == before.Duration, "word %08X: Duration changed", word);
        return;
    }

    const uint8_t layer = static_cast<uint8_t>((4 - ((word >> 17) & 3)) & 3);
    const unsigned rateIndex = (word >> 12) & 15;
    const unsigned sampleIndex = (word >> 10) & 3;
    FUZZ_CHECK(info.Version == version && info.Layer == layer, "word %08X: version %u layer %u", word, info.Version,
               info.Layer);
    FUZZ_CHECK(info.SampleRate == SampleRateTable[version][sampleIndex], "word %08X: sample rate %d", word,
               info.SampleRate);
    FUZZ_CHECK(info.BitRate == (layer == 0 ? 0 : BitRateTable[version][layer][rateIndex]), "word %08X: bit rate %d",
               word, info.BitRate);
    FUZZ_CHECK(info.ErrorProt == bool(word & 0x10000) && info.Padding == bool(word & 0x200) &&
                   info.Copyright == bool(word & 8) && info.Original == bool(word & 4) &&
                   info.Mode == ((word >> 6) & 3),
               "word %08X: flags", word);
    // The tables hold 0 exactly at the free-format, forbidden and reserved indexes.
    FUZZ_CHECK((info.BitRate == 0) == (layer == 0 || rateIndex == 0 || rateIndex == 15), "word %08X: bit rate %d", word,
               info.BitRate);
    FUZZ_CHECK((info.SampleRate == 0) == (sampleIndex == 3), "word %08X", word);

    const int64_t expectedDuration =
        info.BitRate == 0 ? 0 : int64_t{before.FileLength} * 8 / (int64_t{info.BitRate} * 1000);
    FUZZ_CHECK(info.Duration == static_cast<uint16_t>(expectedDuration), "word %08X length %d: duration %u", word,
               before.FileLength, info.Duration);
    FUZZ_CHECK(info.FrameLength ==
                   static_cast<uint16_t>(CalcFrameLength(version, layer, info.SampleRate, info.BitRate, info.Padding)),
               "word %08X", word);

    const bool valid =
        before.FileLength > 5 && layer > 0 && before.FileDate != 0 && info.BitRate > 0 && info.SampleRate > 0;
    FUZZ_CHECK(result == valid, "word %08X length %d date %d: %d", word, before.FileLength, before.FileDate, result);
    if (valid) {
        // A real frame holds at least its header and always fits the 16-bit field: the
        // longest is MPEG 2.5 layer II at 160 kbit/s and 8000 Hz, 2881 bytes.
        const int32_t full = CalcFrameLength(version, layer, info.SampleRate, info.BitRate, info.Padding);
        FUZZ_CHECK(full >= 4 && full <= 2881, "word %08X: frame length %d", word, full);
        FUZZ_CHECK(SamplesPerFrame(version, layer) > 0, "word %08X", word);
    }
}

void CheckFrameLength(uint8_t version, uint8_t layer, int32_t sampleRate, int32_t bitRate)
{
    const int32_t plain = CalcFrameLength(version, layer, sampleRate, bitRate, false);
    const int32_t padded = CalcFrameLength(version, layer, sampleRate, bitRate, true);
    if (sampleRate < 1) {
        FUZZ_CHECK(plain == 0 && padded == 0, "sample rate %d", sampleRate);
        return;
    }
    // The padding slot is 4 bytes in layer I and 1 byte otherwise.
    const int64_t slot = layer == 1 ? 4 : 1;
    FUZZ_CHECK(static_cast<uint32_t>(padded) - static_cast<uint32_t>(plain) == slot, "layer %u: %d then %d", layer,
               plain, padded);
    if (bitRate >= 0 && bitRate <= 448 && sampleRate >= 8000) {
        const int64_t factor = layer == 1 ? 12000 : (layer == 3 && (version == 2 || version == 3) ? 72000 : 144000);
        const int64_t expected = layer == 1 ? factor * bitRate / sampleRate * 4 : factor * bitRate / sampleRate;
        FUZZ_CHECK(plain == expected, "version %u layer %u rate %d bit rate %d: %d", version, layer, sampleRate,
                   bitRate, plain);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i)
        word = (word << 8) | (size > 0 ? (--size, *data++) : 0);
    TMPEGFileInfo before;
    before.FileLength = Take<int32_t>(data, size);
    before.FileDate = Take<int32_t>(data, size);
    before.Duration = Take<uint16_t>(data, size);
    before.TagId = "TAG";
    before.Genre = 17;
    CheckDecode(word, before);
    // The same word with the sync bits forced on, so that most inputs reach the tables.
    CheckDecode(word | 0xFFE00000u, before);

    const int32_t sampleRate = Take<int32_t>(data, size);
    const int32_t bitRate = Take<int32_t>(data, size);
    for (uint8_t version = 0; version < 4; ++version)
        for (uint8_t layer = 0; layer < 4; ++layer)
            CheckFrameLength(version, layer, sampleRate, bitRate);
    return 0;
}

/*
 * Checks how a 32-bit frame header word is decoded into a TMPEGFileInfo, and the length, sample
 * count and validity rules around it. DecodeHeader both reads and writes the record: FileLength
 * and FileDate must be set first, which FileValues does, and the word supplies the other fields.
 * Its result also depends on those file values, so false does not mean that the fields are empty.
 * Some tests pass one record through several words to see what each call clears or keeps.
 */
#include "MpegInfo/FrameHeader.h"

#include <gtest/gtest.h>

namespace {

// The default date matters only in being nonzero, because a record dated 0 is not valid.
TMPEGFileInfo FileValues(int32_t length, int32_t date = 0x3A210000)
{
    TMPEGFileInfo info;
    info.FileLength = length;
    info.FileDate = date;
    return info;
}

TEST(DecodeHeader, ExampleWord)
{
    // 4,000,000 bytes x 8 / 128,000 bit/s gives the 250 seconds expected below, and 144000 x 128 /
    // 44100 = 417.96 is cut to a frame length of 417.
    TMPEGFileInfo info = FileValues(4000000);
    EXPECT_TRUE(DecodeHeader(0xFFFB9064, info));
    EXPECT_EQ(info.Version, 1);
    EXPECT_EQ(info.Layer, 3);
    EXPECT_EQ(info.SampleRate, 44100);
    EXPECT_EQ(info.BitRate, 128);
    EXPECT_EQ(info.Mode, 1);
    EXPECT_TRUE(info.ErrorProt);
    EXPECT_FALSE(info.Copyright);
    EXPECT_TRUE(info.Original);
    EXPECT_FALSE(info.Padding);
    EXPECT_EQ(info.FrameLength, 417);
    EXPECT_EQ(info.Duration, 250);
}

TEST(DecodeHeader, FileValuesDecideValidity)
{
    // A zero date or a 5-byte file makes the result false, yet the fields taken from the word are
    // still filled in.
    for (const TMPEGFileInfo& start : {FileValues(4000000, 0), FileValues(5)}) {
        TMPEGFileInfo info = start;
        EXPECT_FALSE(DecodeHeader(0xFFFB9064, info));
        EXPECT_EQ(info.Layer, 3);
        EXPECT_EQ(info.BitRate, 128);
        EXPECT_EQ(info.FrameLength, 417);
    }
}

TEST(DecodeHeader, RejectedWords)
{
    // A decoded word first, so that we see the next one clear its fields.
    TMPEGFileInfo info = FileValues(4000000);
    // This word has the padding bit set, so the check that Padding is cleared starts from true.
    ASSERT_TRUE(DecodeHeader(0xFFFB9264, info));

    EXPECT_FALSE(DecodeHeader(0xFFDB9064, info)); // sync bits incomplete
    EXPECT_EQ(info.Version, 0);
    EXPECT_EQ(info.Layer, 0);
    EXPECT_EQ(info.SampleRate, 0);
    EXPECT_EQ(info.BitRate, 0);
    EXPECT_EQ(info.FrameLength, 0);
    EXPECT_EQ(info.Mode, 0);
    EXPECT_FALSE(info.Original || info.ErrorProt || info.Padding || info.Copyright);
    EXPECT_EQ(info.Duration, 250) << "Duration is left alone";

    EXPECT_FALSE(DecodeHeader(0xFFEB9064, info)); // version bits 01: reserved
    EXPECT_EQ(info.Version, 0);
    EXPECT_EQ(info.Layer, 0);
    EXPECT_EQ(info.SampleRate, 0);

    EXPECT_FALSE(DecodeHeader(0xFFF99064, info)); // layer bits 00
    EXPECT_EQ(info.Layer, 0);
    EXPECT_EQ(info.BitRate, 0);

    // Version, layer and sample rate are good here, so the length is still computed: 144000 x 0 /
    // 44100 + 1 for the padding bit = 1.
    for (uint32_t word : {0xFFFB0264u, 0xFFFBF264u}) { // free format, forbidden index
        EXPECT_FALSE(DecodeHeader(word, info));
        EXPECT_EQ(info.BitRate, 0);
        EXPECT_EQ(info.Duration, 0);
        EXPECT_EQ(info.FrameLength, 1) << "the padding term only";
    }

    EXPECT_FALSE(DecodeHeader(0xFFFB9C64, info)); // sample-rate index 3
    EXPECT_EQ(info.SampleRate, 0);
    EXPECT_EQ(info.FrameLength, 0);
}

TEST(CalcFrameLength, StandardLengths)
{
    struct {
        uint8_t version, layer;
        int32_t sampleRate, bitRate;
        bool padding;
        int32_t length;
    } const cases[] = {
        {1, 3, 44100, 128, false, 417}, {1, 3, 44100, 128, true, 418},
        {2, 3, 22050, 64, false, 208}, // 576 samples per frame: 72000 x rate / frequency
        {3, 3, 8000, 8, false, 72},     {1, 1, 48000, 384, true, 388}, // layer I counts 4-byte slots
        {2, 1, 22050, 32, false, 68},   {2, 2, 22050, 64, false, 417}, // layer II keeps 1152 samples in every version
        {1, 0, 44100, 128, false, 417},                                // no layer: the 144000 form
        {1, 3, 0, 128, true, 0},        {1, 3, -5, 128, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalcFrameLength(c.version, c.layer, c.sampleRate, c.bitRate, c.padding), c.length)
            << int(c.version) << "/" << int(c.layer) << " " << c.sampleRate << " Hz " << c.bitRate;
}

TEST(DecodeHeader, DurationFormula)
{
    TMPEGFileInfo info = FileValues(100000);
    // MPEG 1 layer III at 160 kbit/s: 800,000 bits / 160,000 = 5
    EXPECT_TRUE(DecodeHeader(0xFFFBA064, info));
    EXPECT_EQ(info.BitRate, 160);
    EXPECT_EQ(info.Duration, 5);

    // Past 2^28 bytes the bit count needs 64 bits; the record keeps the low 16 bits.
    info = FileValues(2147483647);
    EXPECT_TRUE(DecodeHeader(0xFFFB1064, info)); // 32 kbit/s
    // The quotient is 536870, and its low 16 bits are 536870 - 8 x 65536 = 12582.
    EXPECT_EQ(info.Duration, static_cast<uint16_t>(2147483647LL * 8 / 32000));

    info = FileValues(-100); // not produced by reading, but must not fault
    DecodeHeader(0xFFFB9064, info);
    EXPECT_EQ(info.Duration, 0);
}

TEST(IsValid, Rules)
{
    TMPEGFileInfo info = FileValues(1000);
    info.Version = 1;
    info.Layer = 3;
    info.SampleRate = 44100;
    info.BitRate = 128;
    EXPECT_TRUE(IsValid(info));
    // -1 stands for a variable bit rate and is the one negative value accepted; -2 already fails.
    info.BitRate = -1;
    EXPECT_TRUE(IsValid(info)) << "variable bit rate";
    info.BitRate = -2;
    EXPECT_FALSE(IsValid(info));
    info.BitRate = 128;
    info.FileDate = -1;
    EXPECT_TRUE(IsValid(info)) << "an unreadable date is still a date";
    info.FileDate = 0;
    EXPECT_FALSE(IsValid(info));
}

TEST(SamplesPerFrame, ByVersionAndLayer)
{
    // The factors in the frame length follow from these counts: 1152 / 8 x 1000 = 144000 and 576 /
    // 8 x 1000 = 72000.
    EXPECT_EQ(SamplesPerFrame(1, 1), 384);
    EXPECT_EQ(SamplesPerFrame(2, 2), 1152);
    EXPECT_EQ(SamplesPerFrame(1, 3), 1152);
    EXPECT_EQ(SamplesPerFrame(2, 3), 576);
    EXPECT_EQ(SamplesPerFrame(3, 3), 576);
}

} // namespace

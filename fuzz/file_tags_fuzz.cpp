// The ID3v2 and APE tags of a file read with TagLib: the input is the whole file. Whatever
// it holds, the reading ends with texts of well-formed UTF-8, a tag is either sound (a
// version 2 to 4, ending within the file) or damaged, never both, and the values to use come
// from a tag that was read. The copy TagLib is given of a v2.3 tag with an extended header
// keeps the tag's size. A sound tag is then rewritten with new artist and title in a file
// of its own (as a rename does to its copy): TagLib may refuse, but must not crash.
#include "FuzzCheck.h"

#include "FileTags/FileTags.h"

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

void CheckValues(const TTagValues& values)
{
    for (const std::string* text :
         {&values.Artist, &values.Title, &values.Album, &values.Year, &values.Comment, &values.Genre})
        FUZZ_CHECK(fuzz::IsValidUtf8(*text), "'%s'", fuzz::Escaped(*text).c_str());
    FUZZ_CHECK(values.Track >= 0, "track %d", values.Track);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const TFileTags tags = ReadTagBytes(bytes);
    CheckValues(tags.Id3v2);
    CheckValues(tags.Ape);
    FUZZ_CHECK(!tags.HasId3v1 && tags.Source != TTagSource::Id3v1, "an ID3v1 tag is TMPEGAudio's to read");
    if (tags.Id3v2Version != 0) {
        FUZZ_CHECK(tags.Id3v2Version >= 2 && tags.Id3v2Version <= 4, "version %d", tags.Id3v2Version);
        FUZZ_CHECK(!tags.Id3v2Damaged, "sound and damaged");
        FUZZ_CHECK(tags.Id3v2Size >= 10 && tags.Id3v2Size <= static_cast<int64_t>(size), "size %lld of %zu",
                   static_cast<long long>(tags.Id3v2Size), size);
    }
    FUZZ_CHECK(tags.Source != TTagSource::Id3v2 || tags.Id3v2Version != 0, "values of an unread ID3v2 tag");
    FUZZ_CHECK(tags.Source != TTagSource::Ape || tags.HasApe, "values of an unread APE tag");
    FUZZ_CHECK(ReadableId3v2Tag(bytes).size() == size, "the readable copy changed the tag's size");

    if (tags.Id3v2Version != 0) {
        static const std::string folder = fuzz::MakeTempFolder();
        const std::string path = folder + "/copy.mp3";
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        FUZZ_CHECK(fd >= 0, "cannot make %s", path.c_str());
        const std::string readable = ReadableId3v2Tag(bytes);
        FUZZ_CHECK(::write(fd, readable.data(), readable.size()) == static_cast<ssize_t>(readable.size()), "write");
        SetId3v2ArtistTitle(fd, "Åsa Jönsson", "Sång för €");
        ::close(fd);
    }
    return 0;
}

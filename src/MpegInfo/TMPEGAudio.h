#pragma once
#include "MpegInfo/OpenErrorHandler.h"
#include "MpegInfo/TMPEGFileInfo.h"
#include "MpegInfo/TextHelpers.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TBufferedReader;
class TFile;

// One MP3 file: finds the first MPEG audio frame that a second frame confirms, decodes
// its header, reads a Xing header and the ID3v1 tag, and writes or removes that tag.
//
// Result codes of ReadData, WriteTag and RemoveTag: 0 success; -1 a missing file, no
// MPEG audio found or a failed read; otherwise the errno of a failed open. ReadData hands
// every non-zero result to OnOpenError, whose answer replaces it (4 retries the read).
class TMPEGAudio {
public:
    TMPEGAudio();
    ~TMPEGAudio();
    TMPEGAudio(TMPEGAudio&&) noexcept;
    TMPEGAudio& operator=(TMPEGAudio&&) noexcept;

    const std::string& FileName() const { return FInfo.FileName; }
    // Stores the name (cut to 255 characters) and, with AutoRead on, runs ReadData. Another
    // name than the stored one lets go of a held file.
    void SetFileName(const std::string& name);

    int32_t ReadData();
    // Sets the record to its reset values: TagId "BAD", the tag texts "[notag]", Year four
    // blanks, Genre 255, every other number 0 and every other text empty.
    void ResetData();

    bool IsValid() const;
    bool IsTagged() const { return FInfo.TagId == "TAG"; }

    // The tag's artist and title when the file is tagged, else the default text when it
    // is not empty, else the record's own text.
    std::string Artist() const;
    std::string Title() const;
    // Store the first 30 characters in the record; the file is not touched.
    void SetArtist(const std::string& artist);
    void SetTitle(const std::string& title);
    // Stores the values of a tag read by other means (an ID3v2 or APE tag) in the record as
    // though they were its ID3v1 tag's: TagId "TAG", the texts whole (WriteTag cuts each to
    // its field), Year as given, the genre code and the track. Artist, Title and the macros
    // then render them; the file is not touched, and the next read replaces them.
    void SetTagFields(const std::string& title, const std::string& artist, const std::string& album,
                      const std::string& year, const std::string& comment, uint8_t genre, uint8_t track);

    // The file name itself when the file exists (Linux has no short names), else
    // "Error converting long filename to short.".
    std::string ShortFileName() const;
    // FileDate as a date-time value; 0 for no date or a packing that is no valid date.
    TDateTime FileDateTime() const;
    // The file's modification time (seconds since the epoch) as the last read found it, the
    // time FileDate packs; none when the read found none (no file, too small to be read).
    std::optional<int64_t> FileModified() const { return FModified; }

    // Writes the record's tag fields as the file's ID3v1 tag (replacing any), then reads
    // the file again. Raises EInOutError on a failure after the file was opened; the file
    // then still ends in its old tag (or in no tag, as before), never in part of the new one.
    int32_t WriteTag();
    // Cuts an ID3v1 tag off the end of the file, then reads the file again. Raises
    // EInOutError on a failure after the file was opened.
    int32_t RemoveTag();

    // Opens the named file once for reading and writing and keeps it open: ReadData,
    // WriteTag and RemoveTag then read and change that file, whatever the name comes to
    // stand for meanwhile (a file renamed over it is not touched), until CloseHeldFile or
    // SetFileName with another name. Sets the name without reading. Returns 0, the errno of a failed
    // open, or -1 for a missing file or one that is no regular file; nothing is held then.
    int32_t HoldFile(const std::string& name);
    bool HoldsFile() const { return FHeld != nullptr; }
    // Closes the held file; false (errno set) when the system reports a failure, true
    // also when none is held.
    bool CloseHeldFile();

    std::string GenreText() const;
    std::string VersionText() const;
    std::string LayerText() const;
    std::string ModeText() const;
    std::string ErrorProtText(const std::string& textIfSet, const std::string& textIfClear) const;
    std::string CopyrightText(const std::string& textIfSet, const std::string& textIfClear) const;
    std::string OriginalText(const std::string& textIfSet, const std::string& textIfClear) const;

    const TMPEGFileInfo& Info() const { return FInfo; }
    // Position of the first frame header of the last read; FileLength + 1 after a failed
    // search (saturating at 2,147,483,647).
    int32_t FirstFramePos() const { return FFirstFramePos; }
    const std::string& DefaultArtist() const { return FDefaultArtist; }
    const std::string& DefaultTitle() const { return FDefaultTitle; }
    void SetDefaultArtist(const std::string& text);
    void SetDefaultTitle(const std::string& text);
    // 0: no limit. Otherwise the frame search stops once its position is beyond it.
    int32_t SearchLimit() const { return FSearchLimit; }
    void SetSearchLimit(int32_t limit) { FSearchLimit = limit; }
    bool AutoRead() const { return FAutoRead; }
    void SetAutoRead(bool autoRead) { FAutoRead = autoRead; }
    const TOpenErrorHandler& OnOpenError() const { return FOnOpenError; }
    void SetOnOpenError(TOpenErrorHandler handler) { FOnOpenError = std::move(handler); }

    // The text rendered from TextTemplate through MacroDefinitions(), refreshed at the end
    // of ResetData, after a read that went through its frame search, and by the Artist
    // and Title setters. A changed template shows at the next refresh. An error raised by
    // the expansion leaves the operation that refreshed; Text then keeps its old value.
    const std::string& TextTemplate() const { return FTextTemplate; }
    void SetTextTemplate(const std::string& textTemplate);
    const std::string& Text() const { return FText; }
    // The expansion of textTemplate with this object as the data object and no list.
    std::string RenderText(const std::string& textTemplate) const;

private:
    using TFailure = std::function<void(const std::string& operation)>;
    int32_t ChangeFileEnd(const std::function<void(TFile&, int64_t, const TFailure&)>& change);
    int32_t ReadAttempt(const std::string& requestedName, bool& reachedContinueTest);
    // Moves the reader behind the next header word that decodes as valid, or to `limit`;
    // false when a read fails.
    bool FindFrameCandidate(TBufferedReader& reader, int64_t limit);
    // The record's reset values, without a refresh.
    void ResetRecord();
    void RefreshText();
    // A reset inside the frame search only notes that Text is due to show the reset
    // record; the text is rendered when someone can read it: before the message pump runs
    // (an event handler may read Text there), or not at all when the read ends first
    // (its own refresh replaces the text). This spares a rendering per rejected candidate.
    void NoteResetText();
    void RenderPendingResetText();

    TMPEGFileInfo FInfo;
    int32_t FSearchLimit = 0;
    std::string FDefaultArtist = "Unknown Artist";
    std::string FDefaultTitle = "Unknown Title";
    bool FAutoRead = true;
    TOpenErrorHandler FOnOpenError = DefaultOpenErrorHandler;
    int32_t FFirstFramePos = 0;
    std::optional<int64_t> FModified;
    std::string FTextTemplate;
    std::string FText;
    bool FResetTextPending = false;
    int32_t FResetFirstFramePos = 0; // FirstFramePos at the noted reset
    std::unique_ptr<TFile> FHeld;    // HoldFile's
};

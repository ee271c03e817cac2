#pragma once
#include "MpegInfo/OpenErrorHandler.h"

#include <string>
#include <string_view>

class TTreeModel;
class TTreeNode;

// True when the locale-aware upper-cased path ends with ".MP3" (song.mp3, SONG.MP3, Song.Mp3).
bool HasMp3Ending(std::string_view path);

// "+ ID3 tag": appends " (artist / title)" to the label of every node whose path ends with
// ".mp3" in any letter case and names a file with an ID3v1 tag, or with no ID3v1 tag but an
// ID3v2 (else APE) tag naming an artist or a title, whose texts it then shows (FileTags'
// values to use). One TMPEGAudio serves the
// whole pass; onOpenError answers for paths that name no readable MPEG audio file (the
// window prompts the user; kvastra-cli ignores and reports). The tree is in update mode for
// the pass, and leaves it however the pass ends.
//
// The node count is taken once. Reading a file pumps window messages, and so does the pass
// between two nodes once 20 ms have passed since the last pump, so scan steps and user
// commands can change the tree in the middle of the pass: a node removed while its file is
// read is left alone, and positions beyond the shrunken tree end the pass.
void AnnotateId3Tags(TTreeModel& tree, const TOpenErrorHandler& onOpenError = DefaultOpenErrorHandler);

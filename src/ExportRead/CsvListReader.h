#pragma once
// A file list as CSV (RFC 4180), read into a list tree (TListTree.h).
//
// The first line is the header: it names the columns, in any order, letter case aside:
//   path    the entry's path (required)
//   size    its apparent size in bytes (required)
//   blocks  its allocated size in 512-byte blocks, as st_blocks counts them (optional;
//           without it, --disk-usage counts the size)
//   inode   its inode number (optional; with links, an inode counted once with --disk-usage)
//   links   its number of hard links (optional)
//   type    f (file), d (folder) or l (symbolic link), or file, dir, directory, link,
//           symlink (optional; without it, a path ending in "/" or with entries below it is
//           a folder, any other a file)
// Other columns are passed over. A field may be quoted ("..."): a quote in it is written
// twice, and it may hold commas and line breaks. Empty lines are passed over; a blocks,
// inode, links or type field may be empty (not given). Every other record that is not
// a whole one, a number that is no count, a path the tree refuses: TExportError "LIST:
// line N: what", N the line where the record begins.

class TExportInput;
class TListTree;

void ReadCsvList(TExportInput& input, TListTree& tree);

#pragma once
// The namespace of an HDFS file system image as `hdfs oiv -p Delimited` writes it, read into
// a list tree (TListTree.h).
//
// The first line is the header naming the columns: Path, Replication, ModificationTime,
// AccessTime, PreferredBlockSize, BlocksCount, FileSize, NSQUOTA, DSQUOTA, Permission,
// UserName, GroupName. Fields are separated by a TAB, or by the string given to oiv's
// -delimiter (found in the header between "Path" and the next column's name). Read:
//   Path        the entry's absolute path ("/" the namespace's root)
//   FileSize    its size in bytes (0 for a folder)
//   Permission  ls's letters: "d..." a folder, "l..." a symbolic link, "-..." a file
//   Replication its replication factor: with --disk-usage a file counts FileSize times
//               Replication, the bytes its block copies take on the data nodes (optional)
// The other columns are passed over. oiv writes names as they are: a name that holds the
// delimiter or a line break makes a line with too many fields, an error. Each line that is
// no whole one: TExportError "LIST: line N: what".

class TExportInput;
class TListTree;

void ReadHdfsOivList(TExportInput& input, TListTree& tree);

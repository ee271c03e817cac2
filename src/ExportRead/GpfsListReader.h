#pragma once
// The file list of a GPFS (IBM Storage Scale) policy run, read into a list tree
// (TListTree.h): the lines of an EXTERNAL LIST rule's file list, as mmapplypolicy writes
// them (with -I defer -f PREFIX, or given to the rule's EXEC script):
//   INODE GEN SNAPID [SHOW fields] -- PATH
// The fields before " -- " are separated by blanks. The SHOW fields read are, in this order:
//   FILE_SIZE     the size in bytes (required)
//   KB_ALLOCATED  the allocated size in KiB (optional; without it, --disk-usage counts the size)
//   MODE          ls's letters: "d..." a folder, "l..." a link (optional; a folder is listed
//                 only by a rule with DIRECTORIES_PLUS)
// so the rules must ask for them so, with the names escaped:
//   RULE EXTERNAL LIST 'sizes' EXEC '' ESCAPE '%'
//   RULE 'all' LIST 'sizes' DIRECTORIES_PLUS
//        SHOW(VARCHAR(FILE_SIZE) || ' ' || VARCHAR(KB_ALLOCATED) || ' ' || MODE)
// PATH is the full path with the ESCAPE '%' encoding: a byte other than a letter, digit or
// one of the characters the rule keeps is written %XX (two hexadecimal digits), so that
// a name may hold blanks, "%" and line breaks. A "%" followed by no two hexadecimal digits
// is an error. A file with several paths (hard links) is listed once per path and counted
// so. Each line that is no whole record: TExportError "LIST: line N: what".

class TExportInput;
class TListTree;

void ReadGpfsList(TExportInput& input, TListTree& tree);

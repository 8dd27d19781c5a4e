#pragma once

#include <optional>
#include <string>

// A new, empty file for a database, made for the group of its folder: mode
// 0660, and the folder's group when the file did not get it by itself (a
// folder without the set-group-ID bit) and the account may give it.
struct NewFile {
    std::string path;
    unsigned owner = 0;
    unsigned group = 0;
    unsigned mode = 0;
    unsigned folderGroup = 0; // differs from group when it could not be given
};

// Claims the path: fails, with the reason in error, when anything is there
// already, so a file that appears meanwhile is never overwritten either.
std::optional<NewFile> CreateForFolderGroup(const std::string& path, std::string& error);

// "(owner root, group dialout, mode 0660: the group dialout may read and
// write it)", with what to do when the folder's group could not be given.
std::string DescribeNewFile(const NewFile& file);

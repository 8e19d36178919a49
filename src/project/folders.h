// Folder operations of a run that must never reach outside the folder they are given.
#pragma once

#include <filesystem>

namespace tavelin {

// Deletes every file of the folder and, with `recursive`, every sub-folder with its
// contents. A symbolic link is deleted itself; its target is never touched. Returns true;
// what could not be deleted is left and shows when the caller checks the folder.
bool DeleteFolderContents(const std::filesystem::path& folder, bool recursive);

// True when both name the same folder or one lies inside the other, after resolving
// symbolic links and "." and ".." (folders that do not exist yet are compared as written).
// Folders that exist are also compared by what they are, not only by their paths: a folder
// reached through a bind mount or a network share is the folder it shows, and every folder
// below each of them counts.
bool FoldersOverlap(const std::filesystem::path& a, const std::filesystem::path& b);

// True when `path` lies inside `folder` (or is it), after resolving symbolic links.
bool IsInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace tavelin

#pragma once
// The file types a file dialog offers, in the language in force: each a caption of the language
// texts ("Filter_DeviceFile": "Device File(*.ddx)") and its patterns ("*.ddx").

#include <QString>

#include <initializer_list>

struct FileType {
    const char* captionKey;
    const char* patterns;  // "*.ddx", several separated by ";"
};

// The types in the pipe form of FileDialogRequest::filter ("Device File(*.ddx)|*.ddx|...").
// A "|" inside a caption would split it: it is shown as "/".
QString FileTypes(std::initializer_list<FileType> types);

// The last type of most dialogs: every file.
inline constexpr FileType kAllFilesType{"Filter_AllFiles", "*.*"};
// Device files and card files.
inline constexpr FileType kDeviceFileType{"Filter_DeviceFile", "*.ddx"};
inline constexpr FileType kAccessFileType{"Filter_AccessFile", "*.acd"};

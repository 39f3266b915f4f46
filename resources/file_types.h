// SPDX-License-Identifier: GPL-3.0-or-later
// The program's file types. The program opens and saves no files, so nothing reads them; they are
// built once at start-up and kept unchanged.
#pragma once

#include <string>
#include <vector>

namespace tarvodex::resources {

struct FileType {
    std::string Name;
    std::string Extensions;
    std::string MacType;
    std::string MacCreator;
    std::string MimeType;
    std::string ConformsTo;
    bool Imported = false;
};

namespace FileTypes {

// Builds Text and then UntitledType and lists them in that order; runs once at start-up.
void Initialize();

const FileType& Text();
const FileType& UntitledType();
// Every file type, in the order of building.
const std::vector<const FileType*>& AllFileTypes();

} // namespace FileTypes

} // namespace tarvodex::resources

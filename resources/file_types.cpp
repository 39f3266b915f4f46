// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/file_types.h"

namespace tarvodex::resources::FileTypes {

namespace {

FileType text;
FileType untitledType;
std::vector<const FileType*> pAllFileTypes;

void Set(FileType& type, const char* name, const char* macType, const char* macCreator) {
    type.Name = name;
    type.Extensions = "";
    type.MacType = macType;
    type.MacCreator = macCreator;
    type.MimeType = "";
    type.Imported = true;
    type.ConformsTo = "";
    pAllFileTypes.push_back(&type);
}

} // namespace

void Initialize() {
    if (!pAllFileTypes.empty())
        return;
    Set(text, "text", "TEXT", "R*ch");
    Set(untitledType, "", "", "");
}

const FileType& Text() {
    return text;
}
const FileType& UntitledType() {
    return untitledType;
}
const std::vector<const FileType*>& AllFileTypes() {
    return pAllFileTypes;
}

} // namespace tarvodex::resources::FileTypes

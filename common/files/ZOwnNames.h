// The names the programs give their own files beside the user's: the
// temporary file of a write, that of a copy kept aside, and the record of
// files that land together. Each is "<file>.~pellan-<kind>-" and twelve
// letters and digits drawn at random: a mark no name a user picks has by
// chance. Only a file of exactly that form is taken for one of ours, and a
// temporary file is removed only when nobody holds it (Platform::WorkFile):
// a user's "vk.js.BACKUP" or "EKeySetting.dt.OLD001" stays.
#pragma once

#include "platform/FileWrite.h"

#include <QByteArray>

namespace ZOwnNames {

enum class Kind { Write, Copy, Landing };

// The files the programs write that a record may name: the settings
// ("EKeySetting.dt"), the keyboards ("vk.js"), the program settings
// ("Setting.json") and the pens ("pen.json").
bool IsLandingFile(const QByteArray& name);

// Whether `name` is exactly a name of that kind for `file`.
bool Is(const QByteArray& name, const QByteArray& file, Kind kind);
// The file a name of that kind is for; empty when `name` is not of that form.
QByteArray FileOf(const QByteArray& name, Kind kind);

// Makes and holds a new file of that kind for `file` of `folder`, with the
// permissions of `file` when it exists; false when none can be made.
bool Create(Platform::WorkFile& made, const Platform::Folder& folder, const QByteArray& file, Kind kind);

// Removes the files of that kind for `file` in `folder` that nobody holds
// any more (what killed writers left), each with a log line.
void RemoveLeft(const Platform::Folder& folder, const QByteArray& file, Kind kind);

// The bare name of a path's file, as the system spells it.
QByteArray BareName(const QString& path);

} // namespace ZOwnNames

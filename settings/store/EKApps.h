// The application entries ("Apps") of a device node of the settings store,
// read the same way by both programs: one identity per application and one
// lookup of its entry, for every setting (keys, dials, pen buttons, curve).
#pragma once

#include <QString>
#include <QStringList>
#include <json/json.h>
#include <string>

namespace EKApps {

// The entry's "AppPath", trimmed; empty for an entry that is no object or
// a path that is no text.
QString PathOf(const Json::Value& entry);
// The trimmed paths of the node's entries in their order, empty ones left
// out; none without a node or an "Apps" array.
QStringList AllPaths(const Json::Value* devNode);

// The application a path names: its bundle, the path cut after ".app" where
// it goes on into the bundle's "Contents" (an executable inside it), trimmed,
// '/'-separated and without a "/" at its end; another path stands for
// itself.
QString Identity(const QString& path);
// What identities are compared by (two texts of one application give the
// same key, whatever their case and the Unicode form of their letters).
QString Key(const QString& path);
// The first entry whose path names the same application as `app`; null for
// an empty text, without entries or when none does.
const Json::Value* Find(const Json::Value* devNode, const QString& app);
Json::Value* Find(Json::Value* devNode, const QString& app);

// The pen settings of an application in a pen's node ("DPens"/"PenID_<n>"):
// the member named by its entry's path; from files of earlier versions, the
// member named by the file name without extension. Null when neither is an
// object.
const Json::Value* PenSettings(const Json::Value& penNode, const QString& entryPath);
// The member name the settings of the application with that entry path (an
// empty one: the device's own) are written under.
std::string PenMember(const QString& entryPath);
// The member name earlier versions gave them (the file name without
// extension); for an entry, empty where that is the device's own name.
std::string OldPenMember(const QString& entryPath);

} // namespace EKApps

// The record of files that land together (ZUserFile::Staged): beside the
// first of them, "<file>.~pellan-landing-XXXXXXXXXXXX" (ZOwnNames), durable
// before the first file lands, so that the next reader or writer of the
// folder finishes what a killed writer began.
//
// A record names bare names of its own folder, never a path: lines
// "landing 2", then "<temporary file> <file>" for each file in the order
// they land, then "end"; each name percent-encoded, so that any byte of it
// reads back as it was. Only the files the programs write may be named
// (ZOwnNames::IsLandingFile), each with a temporary file of its own form.
//
// The previous version's records ("<file>.landing-XXXXXX", lines "landing",
// "<temporary path>\t<path>", "end") are finished too, but only when every
// path leads to the record's own folder, however it is spelled, and names
// a file of the programs and a temporary file of the old form for it; any
// other is left as it is.
#pragma once

#include "platform/FileWrite.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace ZLandingRecord {

// The largest record there can be: a larger file is never read.
constexpr qint64 kMaxBytes = 64 * 1024;

struct sEntry {
    QByteArray temp;   // the temporary file that holds the new text
    QByteArray file;   // the file it lands on
};

// The text of a record of `entries`.
QByteArray Text(const std::vector<sEntry>& entries);

// Whether a temporary file's text may land; false, with why, when not.
using Lands = std::function<bool(const QByteArray& text, QString* why)>;

// Finishes the landings cut short in `folder` that nobody is landing now:
// each temporary file still there lands when every one still there reads
// whole by `lands`, else the landing is given up (the files keep what they
// hold). A temporary file that cannot be opened, for another reason than
// that it is gone, keeps the record for a later reader. True when a
// landing was finished or given up. Every record removed is logged.
bool FinishAll(const Platform::Folder& folder, const Lands& lands);

} // namespace ZLandingRecord

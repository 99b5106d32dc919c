/*
 * Loads and saves whole JSON files, setting a damaged one aside before defaults replace it. Both
 * save calls turn the value into text at once and leave it with LatestText under its path, with
 * WriteText as the way to disk. Save then writes and returns the result, while SaveChange hands
 * the write to StoreSaver and returns nothing.
 */
#include "model/ZJsonObjectFile.h"

#include "common/base/ZJsonWrite.h"
#include "common/files/ZUserFile.h"
#include "settings/store/IEKeySetting.h"
#include "settings/store/LatestText.h"
#include "settings/store/MemoryOwner.h"
#include "settings/store/StoreSaver.h"

#include <QFileInfo>

namespace ZJsonObjectFile {

namespace {

bool WriteText(const QString& path, const QByteArray& text)
{
    const IEKeySetting::FileWork work(QFileInfo(path).fileName(), "write");
    if (!ZUserFile::MayReplace(path))
        return false;
    if (ZUserFile::Write(path, text))
        return true;
    ZUserFile::TellNotWritten(path, QStringLiteral("cannot be written"));
    return false;
}

} // namespace

bool Load(const QString& path, Json::Value& value)
{
    MemoryOwner::NoteChange("a program file read into memory");
    const IEKeySetting::FileWork work(QFileInfo(path).fileName(), "read");
    ZUserFile::sRead read = ZUserFile::Read(path);
    switch (read.state) {
    case ZUserFile::State::Whole:
        value.swap(read.value);
        return true;
    case ZUserFile::State::Nothing:
        return false;
    case ZUserFile::State::Damaged:
        // The next save would overwrite what the user had; keep it.
        ZUserFile::KeepAsideAndTell(path, read, sFileNotice::DefaultsUsed);
        break;
    case ZUserFile::State::Unreadable:
        ZUserFile::TellUnreadable(path, read.why, sFileNotice::DefaultsUsed);
        break;
    }
    // Damaged and unreadable files both end here with a null value, so the caller's earlier
    // content is gone; a file that holds nothing returned above and left it alone.
    value = Json::Value();
    return false;
}

bool Save(const QString& path, const Json::Value& value)
{
    LatestText::Ask(path, QByteArray::fromStdString(ZJson::IndentedText(value)), &WriteText);
    return LatestText::Write(path);
}

void SaveChange(const QString& path, const Json::Value& value)
{
    MemoryOwner::NoteChange("a change of a program file's values");
    // The text of now; a write that does not land waits for the next.
    LatestText::Ask(path, QByteArray::fromStdString(ZJson::IndentedText(value)), &WriteText);
    // The lambda carries the path alone, as the text already waits in LatestText; the caller may
    // change or destroy its value before the write runs.
    StoreSaver::RunOffKept([path] { LatestText::Write(path); });
}

} // namespace ZJsonObjectFile

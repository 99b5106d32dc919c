// One fuzz input taken as the text of a file the programs rewrite
// ("EKeySetting.dt", "vk.js", "Setting.json", "pen.json"). When the reader
// of such files takes it whole, every save of it must read back whole with
// the same meaning: both forms of the one writer, the settings store's load
// and save, the keyboards' load and save (which keeps everything of lists
// it reads whole), and the driver's write of its members into the text.
// When the reader refuses it, the store neither takes it nor writes over
// it. A save that fails (a full disk, a folder of shared objects the store's
// lock cannot be had in) fails the input: it would check nothing. Used by
// the libFuzzer target and by the short, bounded run among the settings
// tests.
//
// Input: the file's bytes, whole.
#pragma once

#include "common/base/ZJsonEdit.h"
#include "common/base/ZJsonKeeps.h"
#include "common/base/ZJsonWrite.h"
#include "common/files/ZBadFile.h"
#include "common/files/ZUserFile.h"
#include "settings/store/DriverMembers.h"
#include "settings/store/IEKeySetting.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <string>

namespace UserFilesFuzz {

// A data folder of the run's own, the store and the keyboards kept there;
// the store's lock in the folder of shared objects of the moment.
inline const QString& Folder()
{
    static QTemporaryDir dir;
    static const QString folder = [] {
        const QString f = dir.path() + QStringLiteral("/data");
        QDir().mkpath(f);
        return f;
    }();
    IEKeySetting::Init(QStringLiteral("fuzz-ekcfg-%1").arg(QCoreApplication::applicationPid()));
    IEKeySetting::SetDataFolder(folder);
    ZVKeyboardMng::SetDataFolder(folder);
    return folder;
}

// Starts `path` anew with `text`: no copies aside, nothing else of it.
inline bool Put(const QString& path, const QByteArray& text)
{
    for (const QString& copy : ZBadFile::CopiesOf(path))
        QFile::remove(copy);
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

inline QByteArray Got(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether `text` reads whole with the meaning `meaning`; `why` says what else.
inline bool ReadsAs(const QByteArray& text, const Json::Value& meaning, const char* what, std::string& why)
{
    const ZUserFile::sRead back = ZUserFile::Judge(text);
    std::string where;
    if (back.state != ZUserFile::State::Whole) {
        why = std::string(what) + " does not read whole: " + back.why.toStdString();
        return false;
    }
    if (!ZJson::SameMeaning(back.value, meaning, &where)) {
        why = std::string(what) + " reads with another meaning at " + where;
        return false;
    }
    return true;
}

// The driver's members changed in the text: a display on the first device
// node, a dial group on the first object in it.
inline bool DriverWrite(const QByteArray& text, const Json::Value& meaning, std::string& why)
{
    Json::Value expected = meaning;
    ZJson::TextEdits edits;
    for (auto it = meaning.begin(); it != meaning.end(); ++it) {
        if (!it->isObject())
            continue;
        Json::Value& node = expected[it.name()];
        const auto display = DriverMembers::DisplayMembers(1);
        for (const auto& m : display) {
            edits.Set(*it, m.first, m.second);
            node[m.first] = m.second;
        }
        for (auto inner = it->begin(); inner != it->end(); ++inner) {
            const bool replaced = std::any_of(display.begin(), display.end(),
                                              [&](const auto& m) { return m.first == inner.name(); });
            if (inner->isObject() && !replaced) {
                edits.Set(*inner, DriverMembers::kDialGroup, 2);
                node[inner.name()][DriverMembers::kDialGroup] = 2;
                break;
            }
        }
        break;
    }
    QByteArray written;
    if (!edits.Apply(text, ZJson::ValueStart(text), written)) {
        why = "the driver's members found no place in the text";
        return false;
    }
    return ReadsAs(written, expected, "the driver's write", why);
}

inline bool RunOne(const uint8_t* data, size_t size, std::string& why)
{
    const QByteArray text(reinterpret_cast<const char*>(data), int(size));
    const QString settings = Folder() + QStringLiteral("/EKeySetting.dt");
    const QString keyboards = Folder() + QStringLiteral("/vk.js");
    const ZUserFile::sRead read = ZUserFile::Judge(text);
    IEKeySetting::Root() = Json::Value();
    if (!Put(settings, text)) {
        why = "the input could not be written to " + settings.toStdString();
        return false;
    }
    if (read.state != ZUserFile::State::Whole) {
        // Not taken, and never written over by the next save.
        if (IEKeySetting::LoadConfig(settings) || !IEKeySetting::Root().isNull()) {
            why = "the store took a text the reader refuses";
            return false;
        }
        IEKeySetting::Save();
        if (read.state == ZUserFile::State::Damaged
            && (Got(ZBadFile::PathOf(settings)) != text && Got(settings) != text)) {
            why = "a refused text was written over before it was kept aside";
            return false;
        }
        return true;
    }
    const Json::Value& meaning = read.value;
    if (!ReadsAs(QByteArray::fromStdString(ZJson::CompactText(meaning)), meaning, "the compact form", why)
        || !ReadsAs(QByteArray::fromStdString(ZJson::IndentedText(meaning)), meaning, "the indented form", why)
        || !DriverWrite(text, meaning, why))
        return false;

    // The store: loaded, saved, the file read back.
    if (!IEKeySetting::LoadConfig(settings)) {
        why = "the store refused a whole text";
        return false;
    }
    // A save that did not happen checks nothing: it fails the run.
    if (!IEKeySetting::Save()) {
        why = "the store's save of a whole text failed";
        return false;
    }
    if (!ReadsAs(Got(settings), meaning, "the store's save", why))
        return false;

    // The keyboards: a file they read whole is written back keeping all of it.
    // Keyboards that hold no list save what the rule reads as nothing, which
    // keeps what an object without members keeps.
    ZVKeyboardMng::Release();
    if (!Put(keyboards, text)) {
        why = "the input could not be written to " + keyboards.toStdString();
        return false;
    }
    if (ZVKeyboardMng::Load()) {
        if (!ZVKeyboardMng::Save()) {
            why = "the keyboards' save of a text they read failed";
            return false;
        }
        const ZUserFile::sRead saved = ZUserFile::Judge(Got(keyboards));
        const bool nothing = saved.state == ZUserFile::State::Nothing;
        std::string where;
        if ((saved.state != ZUserFile::State::Whole && !nothing)
            || !ZJson::Keeps(nothing ? Json::Value(Json::objectValue) : saved.value, meaning, &where)) {
            why = "the keyboards' save lost " + where + " " + saved.why.toStdString();
            return false;
        }
    }
    ZVKeyboardMng::Release();
    return true;
}

} // namespace UserFilesFuzz

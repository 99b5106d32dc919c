// The pen ids seen per device model, kept in "pen.json" of the data folder:
// {"<model>": {"Pens": {"<id>": id, ...}}, ...}. GUI thread only (its read
// at start-up runs on the store's thread while the GUI thread waits).
#pragma once

#include <QString>
#include <json/json.h>
#include <vector>

class ZPenList {
public:
    // Loads the file; false when it is missing, empty or unusable (an
    // unusable one is kept aside and the list reads as empty).
    static bool Init();
    // Writes the list now, on this thread.
    static void Save();

    // <data folder>/pen.json unless set here (tests); empty restores it.
    static QString FilePath();
    static void SetFilePath(const QString& path);

    // The model's ids in the text order of their names ("12" before "3");
    // false, with `out` empty, when the model has no list.
    static bool GetPenList(QString model, std::vector<int>& out);
    // Both save (ZJsonObjectFile::SaveChange: off the window's thread, the
    // list as the change left it), RemovePen also when nothing was removed.
    static void AddPen(QString model, int id);
    static void RemovePen(QString model, int id);
    static bool IsNewPen(QString model, int id);

    static Json::Value m_vList;   // the whole file; null until loaded

private:
    // m_vList[model]["Pens"], creating what is missing on the way ("Pens"
    // itself is left as it is).
    static Json::Value& Pens(const QString& model);
};

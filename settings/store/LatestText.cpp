/*
 * Keeps the newest text of each file until it has landed on disk. Ask stores a text under a rising
 * number, and Write, WriteAll or a Hold marks numbers as landed; a file waits while its asked
 * number is above its landed one. One lock guards the table, and each file has a mutex for the
 * writing itself. The file's mutex is taken first and the table's lock only briefly inside it,
 * never the other way round.
 */
#include "settings/store/LatestText.h"

#include "settings/store/StoreSaver.h"

#include <QStringList>
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace LatestText {

namespace {

struct sLatestOfFile {
    QByteArray text;      // the newest text asked, until it landed
    quint64 asked = 0;    // its number
    quint64 landed = 0;   // the number of the newest text that landed
    Writer write;
    // One write of the file at a time: an older text cannot land after a
    // newer one that another thread writes meanwhile.
    std::shared_ptr<std::mutex> writing = std::make_shared<std::mutex>();
};

struct sLatestTexts {
    std::mutex lock;
    // One counter serves all files, so the numbers of a single file rise but may have gaps.
    quint64 numbers = 0;
    std::map<QString, sLatestOfFile> files;
};

sLatestTexts& LatestTexts()
{
    static sLatestTexts texts;
    return texts;
}

// Under the lock.
void LandedUpTo(sLatestOfFile& file, quint64 number)
{
    // The maximum keeps a late report from turning the count back: after 5 has landed, 4 changes
    // nothing.
    file.landed = std::max(file.landed, number);
    if (file.asked <= file.landed)
        file.text.clear();
}

} // namespace

void Ask(const QString& path, const QByteArray& text, Writer write)
{
    sLatestTexts& t = LatestTexts();
    std::lock_guard<std::mutex> guard(t.lock);
    sLatestOfFile& file = t.files[path];
    file.text = text;
    file.asked = ++t.numbers;
    file.write = std::move(write);
}

bool Write(const QString& path)
{
    sLatestTexts& t = LatestTexts();
    std::shared_ptr<std::mutex> writing;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        writing = t.files[path].writing;
    }
    // The text is fetched only after this wait, so one asked meanwhile is the one written.
    std::lock_guard<std::mutex> one(*writing);
    QByteArray text;
    quint64 number = 0;
    Writer write;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        const sLatestOfFile& file = t.files[path];
        if (file.asked <= file.landed)
            return true;   // written by an earlier write, or landed with another file
        text = file.text;
        number = file.asked;
        // Copied out so that the slow write runs without the table's lock and Ask is not held up.
        write = file.write;
    }
    const bool landed = write && write(path, text);
    std::lock_guard<std::mutex> guard(t.lock);
    sLatestOfFile& file = t.files[path];
    if (landed)
        LandedUpTo(file, number);
    // False also when a newer text came during the write: 4 landed, but 5 was asked meanwhile and
    // still waits.
    return file.asked <= file.landed;
}

void WriteAll()
{
    // Collected first, because Write takes the same lock, which cannot be taken twice by one
    // thread.
    QStringList waiting;
    {
        sLatestTexts& t = LatestTexts();
        std::lock_guard<std::mutex> guard(t.lock);
        for (const auto& entry : t.files)
            if (entry.second.asked > entry.second.landed)
                waiting << entry.first;
    }
    for (const QString& path : waiting)
        Write(path);
}

void WriteAllAtTheEnd() { StoreSaver::Run(&WriteAll); }

bool Waits(const QString& path)
{
    sLatestTexts& t = LatestTexts();
    std::lock_guard<std::mutex> guard(t.lock);
    const auto it = t.files.find(path);
    return it != t.files.end() && it->second.asked > it->second.landed;
}

namespace {

std::shared_ptr<std::mutex> WritingOf(const QString& path)
{
    sLatestTexts& t = LatestTexts();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.files[path].writing;
}

} // namespace

Hold::Hold(const QString& path)
    : m_path(path)
    , m_writing(WritingOf(path))
{
    // Write for this path on the same thread would now block on itself. The Hold must also end on
    // the thread that made it, as a std::mutex requires.
    m_writing->lock();
}

Hold::~Hold() { m_writing->unlock(); }

quint64 Hold::Take()
{
    sLatestTexts& t = LatestTexts();
    std::lock_guard<std::mutex> guard(t.lock);
    // Leaves `asked` alone. With 7 asked, 8 taken here and 9 asked later, Landed(8) settles 7
    // while 9 still waits.
    return ++t.numbers;
}

void Hold::Landed(quint64 number)
{
    sLatestTexts& t = LatestTexts();
    std::lock_guard<std::mutex> guard(t.lock);
    LandedUpTo(t.files[m_path], number);
}

} // namespace LatestText

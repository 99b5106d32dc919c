/*
 * Keeps one settings document as a JSON tree that stays unchanged once built, with each device's
 * "Apps" array taken out into separately shared entries and indexed by application key. A lookup
 * goes from the device to the application's entry and falls back to the device's own node.
 * Switched dial groups and displays lie in small maps over the tree and are read before it, so a
 * change needs no copy of the tree. When the last owner lets a tree go, a background thread frees
 * it.
 */
#include "driver/cfg/ZEKDocument.h"

#include "common/base/ZJsonRead.h"
#include "settings/store/DriverMembers.h"
#include "settings/store/EKApps.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace Drv {

struct ZEKDocument::sTree {
    Json::Value root = Json::Value(Json::objectValue);   // without the "Apps" arrays
    AppsMap apps;
};

namespace {

// Outlives the Releaser, having no destructor of its own, so a tree let go late in the process's
// exit can still test it.
std::atomic<bool> g_releaserGone{false};

// The thread that frees what the documents let go of; it sleeps while there
// is nothing to free.
class Releaser {
public:
    static Releaser& Instance()
    {
        static Releaser releaser;
        return releaser;
    }

    ~Releaser()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopped = true;
            m_cv.notify_all();
        }
        // Joined outside the lock, because Run must take the mutex again to see the stop.
        if (m_thread.joinable())
            m_thread.join();
        g_releaserGone = true;
    }

    void WaitIdle()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // An empty queue is not enough: Run swaps the batch out first, so m_freeing covers the
        // time in which it is still being destroyed.
        m_cv.wait(lock, [this] { return m_stopped || (m_queue.empty() && !m_freeing); });
    }

    void Post(std::shared_ptr<const void> last)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_stopped)
            return;   // freed here, after the lock
        m_queue.push_back(std::move(last));
        // Started by the first post, under the mutex, so two posting threads cannot both start it.
        if (!m_thread.joinable())
            m_thread = std::thread([this] { Run(); });
        m_cv.notify_one();
    }

private:
    Releaser() = default;

    void Run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_cv.wait(lock, [this] { return m_stopped || !m_queue.empty(); });
            // Tests the queue and not m_stopped, so what was posted before the stop is still freed
            // before the thread ends.
            if (m_queue.empty())
                return;
            std::vector<std::shared_ptr<const void>> batch;
            batch.swap(m_queue);
            m_freeing = true;
            // Freeing a large tree takes time; without the lock, Post does not wait for it.
            lock.unlock();
            batch.clear();
            lock.lock();
            m_freeing = false;
            m_cv.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::shared_ptr<const void>> m_queue;
    bool m_stopped = false;
    bool m_freeing = false;
    std::thread m_thread;
};

// A tree's last owner hands it over here, whichever thread that is.
void ReleaseAside(std::shared_ptr<const void> last)
{
    if (g_releaserGone)
        return;   // the process ends: freed on this thread
    Releaser::Instance().Post(std::move(last));
}

std::string Key(const QString& text) { return text.toStdString(); }

} // namespace

void ZEKDocument::WaitReleased()
{
    if (!g_releaserGone)
        Releaser::Instance().WaitIdle();
}

ZEKDocument::ZEKDocument() : ZEKDocument(Json::Value(Json::objectValue)) {}

ZEKDocument::ZEKDocument(Json::Value root)
{
    // Every device's entries taken out of its node, each on its own.
    AppsMap apps;
    for (auto dev = root.begin(); dev != root.end(); ++dev) {
        if (AppsPtr taken = TakeApps(*dev))
            apps[dev.name()] = std::move(taken);
    }
    Hold(std::move(root), std::move(apps));
}

ZEKDocument::ZEKDocument(Json::Value rest, AppsMap apps) { Hold(std::move(rest), std::move(apps)); }

void ZEKDocument::Hold(Json::Value rest, AppsMap apps)
{
    auto* tree = new sTree;
    tree->root.swap(rest);
    tree->apps.swap(apps);
    // The deleter wraps the bare pointer in a new shared_ptr, which remembers the sTree type
    // behind const void and so runs the right destructor on the releaser's thread.
    m_tree = std::shared_ptr<const sTree>(tree, [](const sTree* t) { ReleaseAside(std::shared_ptr<const void>(t)); });
}

ZEKDocument::AppsPtr ZEKDocument::TakeApps(Json::Value& devNode)
{
    // An "Apps" that is not an array stays in the node, and the device then gets no entry in the
    // map. An empty array does get one, so WholeDevNode can give it back.
    if (!devNode.isObject() || !ZJson::Member(devNode, "Apps").isArray())
        return nullptr;
    Json::Value array;
    array.swap(devNode["Apps"]);
    devNode.removeMember("Apps");
    std::vector<Entry> entries;
    entries.reserve(array.size());
    for (Json::Value& e : array)
        entries.push_back(std::make_shared<const Json::Value>(std::move(e)));
    return Index(std::move(entries));
}

ZEKDocument::AppsPtr ZEKDocument::Index(std::vector<Entry> entries)
{
    auto apps = std::make_shared<sApps>();
    apps->entries = std::move(entries);
    for (const Entry& entry : apps->entries) {
        // An entry that cannot be indexed stays in the list, so the array is put together again
        // with the same entries in the same order.
        if (!entry->isObject())
            continue;
        const QString path = EKApps::PathOf(*entry);
        // For two entries with the same key the first one wins. The pointer stays good because the
        // shared entry owns the node, wherever the vector moves.
        if (!path.isEmpty())
            apps->byKey.emplace(EKApps::Key(path), entry.get());
    }
    return apps;
}

const Json::Value& ZEKDocument::Root() const { return m_tree->root; }

const ZEKDocument::AppsMap& ZEKDocument::AllApps() const { return m_tree->apps; }

const Json::Value* ZEKDocument::DevNode(const QString& dev) const
{
    const Json::Value& node = ZJson::Member(m_tree->root, Key(dev).c_str());
    return node.isObject() ? &node : nullptr;
}

// Built from the tree alone: values set through SetDialGroup or SetDisplay are not in the copy.
Json::Value ZEKDocument::WholeDevNode(const QString& dev) const
{
    const Json::Value* node = DevNode(dev);
    if (!node)
        return Json::Value();
    Json::Value whole = *node;
    if (const sApps* apps = Apps(dev)) {
        Json::Value& array = whole["Apps"] = Json::Value(Json::arrayValue);
        for (const Entry& e : apps->entries)
            array.append(*e);
    }
    return whole;
}

Json::Value ZEKDocument::Whole() const
{
    Json::Value whole = m_tree->root;
    for (const auto& dev : m_tree->apps)
        whole[dev.first] = WholeDevNode(QString::fromStdString(dev.first));
    return whole;
}

const ZEKDocument::sApps* ZEKDocument::Apps(const QString& dev) const
{
    auto it = m_tree->apps.find(Key(dev));
    return it == m_tree->apps.end() ? nullptr : it->second.get();
}

// Null only for an unknown device; an empty or unlisted application gets the device's node. The
// pointer leads into the tree, so it must not outlive the last document holding that tree.
const Json::Value* ZEKDocument::AppNode(const QString& dev, const QString& app) const
{
    const Json::Value* node = DevNode(dev);
    if (!node || app.isEmpty())
        return node;
    const sApps* apps = Apps(dev);
    if (!apps)
        return node;
    auto it = apps->byKey.find(EKApps::Key(app));
    return it != apps->byKey.end() ? it->second : node;
}

std::string ZEKDocument::GroupOf(const QString& dev) const
{
    const Json::Value* node = DevNode(dev);
    return std::to_string(node ? ZJson::Int(*node, "KeyCfgGroupNum") : 0);
}

const Json::Value* ZEKDocument::Dial(const QString& dev, const Json::Value& owner, int mkey) const
{
    return DriverMembers::Dial(owner, GroupOf(dev), mkey);
}

// The place is keyed by the owner's address, so owner must be the node AppNode returned, not a
// copy. After a set of 3 for group "1", dial 2, that place reads 3, while dial 2 in group "0"
// still reads the tree; a dial missing there gives 0.
int ZEKDocument::DialGroup(const Json::Value& owner, const std::string& group, int mkey) const
{
    auto it = m_dialGroups.find(DialPlace(&owner, group, mkey));
    if (it != m_dialGroups.end())
        return it->second;
    const Json::Value* dial = DriverMembers::Dial(owner, group, mkey);
    return dial ? DriverMembers::DialGroupOf(*dial) : 0;
}

int ZEKDocument::ScreenNum(const QString& dev) const
{
    auto it = m_displays.find(dev);
    if (it != m_displays.end())
        return it->second;
    const Json::Value* node = DevNode(dev);
    return node ? DriverMembers::DisplayOf(*node) : -1;
}

bool ZEKDocument::DisplaySwitched(const QString& dev) const { return m_displays.count(dev) != 0; }

// The map has no lock, so values belong here before other threads read this document.
void ZEKDocument::SetDialGroup(const Json::Value& owner, const std::string& group, int mkey, int value)
{
    m_dialGroups[DialPlace(&owner, group, mkey)] = value;
}

void ZEKDocument::SetDisplay(const QString& dev, int n) { m_displays[dev] = n; }

} // namespace Drv

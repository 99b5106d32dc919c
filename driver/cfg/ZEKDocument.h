// One settings document the driver reads: the tree of the file as read, the
// index of every device's application entries (made with the tree, on the
// thread that loads it), and the changes the driver's own writers made over
// it since (a device's display, a dial's function group; see
// settings/store/DriverMembers.h). A document in force is never changed: a
// writer makes another that shares the tree and differs in its one member.
// A tree no document holds any more is freed on a thread of its own, so
// that neither a tablet's read thread nor a lock waits for it.
#pragma once

#include <QString>
#include <cstdint>
#include <json/json.h>
#include <map>
#include <memory>
#include <string>

namespace Drv {

class ZEKDocument {
public:
    // A device's entries by application (the first of each, EKApps::Key).
    struct sApps {
        std::map<QString, const Json::Value*> byKey;
    };

    ZEKDocument();                        // an empty object
    explicit ZEKDocument(Json::Value root);   // indexed here
    ZEKDocument(const ZEKDocument&) = default;   // the same tree and changes
    ZEKDocument& operator=(const ZEKDocument&) = delete;

    uint64_t generation = 0;              // set when it is taken

    const Json::Value& Root() const;
    // The device's node; null when it has none.
    const Json::Value* DevNode(const QString& dev) const;
    // The device's entries; null without any.
    const sApps* Apps(const QString& dev) const;
    // The first entry that names the same application as `app`
    // (EKApps::Find), else the device's node.
    const Json::Value* AppNode(const QString& dev, const QString& app) const;
    // The device's selected key group ("KeyCfgGroupNum", "0" without one).
    std::string GroupOf(const QString& dev) const;
    // Dial `mkey` of the selected key group of `owner` (the device's node or
    // one of its entries); null when missing.
    const Json::Value* Dial(const QString& dev, const Json::Value& owner, int mkey) const;
    // A dial's function group, as the driver last set it.
    int DialGroup(const Json::Value& dial) const;
    // The display the device maps to (-1 all, also for an unknown device),
    // and whether the driver switched it (its whole area then).
    int ScreenNum(const QString& dev) const;
    bool DisplaySwitched(const QString& dev) const;

    // The writers' changes, on a document not yet in force. `dial` is a node
    // of this document's tree.
    void SetDialGroup(const Json::Value& dial, int group);
    void SetDisplay(const QString& dev, int n);

private:
    struct sTree;
    std::shared_ptr<const sTree> m_tree;
    std::map<QString, int> m_displays;                  // switched, by device
    std::map<const Json::Value*, int> m_dialGroups;     // stepped, by dial node
};

} // namespace Drv

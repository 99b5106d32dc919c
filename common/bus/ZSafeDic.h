// Mutex-guarded ordered dictionary that hands out running ids (first id 1).
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QtGlobal>
#include <map>
#include <vector>

template <typename T>
class ZSafeDic {
public:
    ZSafeDic() = default;
    ~ZSafeDic()
    {
        QMutexLocker guard(&m_mutex);
        m_map.clear();
    }
    ZSafeDic(const ZSafeDic&) = delete;
    ZSafeDic& operator=(const ZSafeDic&) = delete;

    // Stores `value` under the next id and returns that id.
    quint32 Add(const T& value)
    {
        QMutexLocker guard(&m_mutex);
        return Insert(value);
    }

    // Stores `value` only when no stored value satisfies `match` (visited in
    // ascending id order); returns the new id, or 0 when one matched.
    template <typename Match>
    quint32 AddUnless(const T& value, Match match)
    {
        QMutexLocker guard(&m_mutex);
        for (const auto& entry : m_map)
            if (match(entry.second))
                return 0;
        return Insert(value);
    }

    // Copies the value of `id` into `out` (erasing it when `remove` is set);
    // false, `out` untouched, when the id is absent.
    bool Get(quint32 id, T& out, bool remove)
    {
        QMutexLocker guard(&m_mutex);
        auto it = m_map.find(id);
        if (it == m_map.end())
            return false;
        out = it->second;
        if (remove)
            m_map.erase(it);
        return true;
    }

    // Ids currently stored, ascending.
    std::vector<quint32> Ids() const
    {
        QMutexLocker guard(&m_mutex);
        std::vector<quint32> ids;
        ids.reserve(m_map.size());
        for (const auto& entry : m_map)
            ids.push_back(entry.first);
        return ids;
    }

    // Removes every value; ids keep counting on.
    void Clear()
    {
        QMutexLocker guard(&m_mutex);
        m_map.clear();
    }

    int Size() const
    {
        QMutexLocker guard(&m_mutex);
        return static_cast<int>(m_map.size());
    }

private:
    quint32 Insert(const T& value)
    {
        // The counter wraps like the unsigned id; 0 is never handed out.
        do
            m_counter = static_cast<qint32>(static_cast<quint32>(m_counter) + 1u);
        while (m_counter == 0);
        const auto id = static_cast<quint32>(m_counter);
        m_map[id] = value;
        return id;
    }

    mutable QMutex m_mutex;
    std::map<quint32, T> m_map;
    qint32 m_counter = 0;
};

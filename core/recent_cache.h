#pragma once

#include <QHash>
#include <QString>

#include <algorithm>

namespace korvalo {

// Values kept for the keys used last, within a budget: each value has a weight (the
// number of guests it holds, say); one heavier than maxEach is not kept, and when the
// weights together pass maxTotal the values used longest ago go.
template <class T> class RecentCache {
public:
    RecentCache(qsizetype maxEach, qsizetype maxTotal) : m_maxEach(maxEach), m_maxTotal(maxTotal) {}

    // The value of key, or nullptr; a value found counts as used now.
    const T* find(const QString& key) {
        const auto it = m_entries.find(key);
        if (it == m_entries.end())
            return nullptr;
        it->use = ++m_uses;
        return &it->value;
    }

    void remember(const QString& key, T value, qsizetype weight) {
        forget(key);
        if (weight > m_maxEach)
            return;
        m_entries.insert(key, Entry{std::move(value), weight, ++m_uses});
        m_total += weight;
        while (m_total > m_maxTotal && !m_entries.isEmpty()) {
            const auto oldest =
                std::min_element(m_entries.cbegin(), m_entries.cend(),
                                 [](const Entry& a, const Entry& b) { return a.use < b.use; });
            forget(oldest.key());
        }
    }

    void forget(const QString& key) {
        const auto it = m_entries.find(key);
        if (it == m_entries.end())
            return;
        m_total -= it->weight;
        m_entries.erase(it);
    }

    void clear() {
        m_entries.clear();
        m_total = 0;
    }

    qsizetype size() const { return m_entries.size(); }
    qsizetype totalWeight() const { return m_total; }

private:
    struct Entry {
        T value;
        qsizetype weight = 0;
        quint64 use = 0;
    };
    QHash<QString, Entry> m_entries;
    qsizetype m_maxEach;
    qsizetype m_maxTotal;
    qsizetype m_total = 0;
    quint64 m_uses = 0;
};

} // namespace korvalo

#pragma once

#include <cstddef>
#include <memory>
#include <vector>

/// An array that owns its records: every record is a separate heap copy, made when it is added
/// and deleted when it is removed, when the array is emptied and when the array goes away.
/// Copying the array copies every record. A reference to a record stays valid while other
/// records are added or removed around it; only removing that record ends it.
template <typename T>
class OwningArray {
public:
    /// What `Index` answers for a record the array does not hold.
    static constexpr int NOT_FOUND = -1;

    OwningArray() = default;
    OwningArray(const OwningArray& other) { CopyFrom(other); }
    OwningArray(OwningArray&&) noexcept = default;
    OwningArray& operator=(const OwningArray& other) {
        if (this != &other) {
            OwningArray copy(other);
            m_records.swap(copy.m_records);
        }
        return *this;
    }
    OwningArray& operator=(OwningArray&&) noexcept = default;
    ~OwningArray() = default;

    size_t GetCount() const { return m_records.size(); }
    bool IsEmpty() const { return m_records.empty(); }

    /// `index` must be below GetCount().
    T& operator[](size_t index) { return *m_records[index]; }
    const T& operator[](size_t index) const { return *m_records[index]; }
    T& Item(size_t index) { return *m_records[index]; }
    const T& Item(size_t index) const { return *m_records[index]; }

    /// Appends `copies` copies of `record` at the end.
    void Add(const T& record, size_t copies = 1) { Insert(record, m_records.size(), copies); }

    /// Inserts `copies` copies of `record` before position `index` (GetCount() appends).
    /// Returns false and changes nothing when `index` lies past the end.
    bool Insert(const T& record, size_t index, size_t copies = 1) {
        if (index > m_records.size()) return false;
        std::vector<std::unique_ptr<T>> made;
        made.reserve(copies);
        for (size_t n = 0; n < copies; ++n) made.push_back(std::make_unique<T>(record));
        m_records.insert(m_records.begin() + static_cast<std::ptrdiff_t>(index), std::make_move_iterator(made.begin()),
                         std::make_move_iterator(made.end()));
        return true;
    }

    /// Deletes `count` records from position `index` on. Returns false and changes nothing when
    /// the range does not lie inside the array.
    bool RemoveAt(size_t index, size_t count = 1) {
        if (index > m_records.size() || count > m_records.size() - index) return false;
        const auto first = m_records.begin() + static_cast<std::ptrdiff_t>(index);
        m_records.erase(first, first + static_cast<std::ptrdiff_t>(count));
        return true;
    }

    /// Deletes every record.
    void Empty() { m_records.clear(); }
    void Clear() { Empty(); }

    /// Position of this very record (the object itself, not an equal one), or NOT_FOUND.
    int Index(const T& record) const {
        for (size_t index = 0; index < m_records.size(); ++index)
            if (m_records[index].get() == &record) return static_cast<int>(index);
        return NOT_FOUND;
    }

private:
    void CopyFrom(const OwningArray& other) {
        m_records.reserve(other.m_records.size());
        for (const auto& record : other.m_records) m_records.push_back(std::make_unique<T>(*record));
    }

    std::vector<std::unique_ptr<T>> m_records;
};

#pragma once
// An owning list of records objects: removing or clearing an item frees it, and so does
// destroying the list.
#include <memory>
#include <vector>

template <class T>
class TSpisovkaObjectList
{
public:
    TSpisovkaObjectList() = default;
    TSpisovkaObjectList(const TSpisovkaObjectList &) = delete;
    TSpisovkaObjectList &operator=(const TSpisovkaObjectList &) = delete;
    virtual ~TSpisovkaObjectList() = default;

    int Count() const { return static_cast<int>(FItems.size()); }
    T *Items(int Index) const { return FItems.at(static_cast<std::size_t>(Index)).get(); }
    T *operator[](int Index) const { return Items(Index); }
    // Takes the item over; returns its index.
    int Add(std::unique_ptr<T> Item)
    {
        FItems.push_back(std::move(Item));
        return Count() - 1;
    }
    int Add(T *Item) { return Add(std::unique_ptr<T>(Item)); }
    void Delete(int Index) { FItems.erase(FItems.begin() + Index); }
    void Clear() { FItems.clear(); }

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<std::unique_ptr<T>> FItems;
};

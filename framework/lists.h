// Pointer lists, string lists and collections.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "classes.h"

// Raises EListError "List index out of bounds (%d)" for a bad index.
class TList : public TObject {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  void* Items(int index) const;
  void SetItem(int index, void* item);
  void* operator[](int index) const { return Items(index); }
  int Add(void* item);
  void Insert(int index, void* item);
  void Delete(int index);
  int Remove(void* item);  // index it had, or -1
  int IndexOf(const void* item) const;
  void Clear() { items_.clear(); }
  void Exchange(int index1, int index2);
  void Move(int current_index, int new_index);
  void* First() const { return Items(0); }
  void* Last() const { return Items(Count() - 1); }
  void Pack();  // removes nullptr entries
  int Capacity() const { return static_cast<int>(items_.capacity()); }
  void SetCapacity(int capacity);
  // compare(a, b) < 0 when a sorts before b; a stable sort is not promised.
  void Sort(const std::function<int(void*, void*)>& compare);

 private:
  std::vector<void*> items_;
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TPersistent {
 public:
  TStringList() = default;
  ~TStringList() override;

  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& Strings(int index) const;
  const std::string& operator[](int index) const { return Strings(index); }
  void Put(int index, const std::string& text);
  TObject* Objects(int index) const;
  void PutObject(int index, TObject* object);

  // Add in a sorted list inserts at the sorted place and obeys Duplicates
  // (dupError raises EStringListError "String list does not allow duplicates").
  int Add(const std::string& text);
  int Add(std::string&& text);  // takes the text over
  int AddObject(const std::string& text, TObject* object);
  // Raises EStringListError "Operation not allowed on sorted string list" when Sorted.
  void Insert(int index, const std::string& text);
  void InsertObject(int index, const std::string& text, TObject* object);
  void Delete(int index);
  void Clear();
  void Exchange(int index1, int index2);
  void Move(int current_index, int new_index);
  int IndexOf(std::string_view text) const;  // case-insensitive; binary search when Sorted
  int IndexOfName(std::string_view name) const;
  int IndexOfObject(const TObject* object) const;
  // Binary search of a sorted list: true and its index when found, else where it would go.
  bool Find(std::string_view text, int& index) const;
  void AddStrings(const TStringList& other);
  void Assign(const TPersistent& source) override;

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);  // sorts at once when turned on (case-insensitive)
  TDuplicates Duplicates = TDuplicates::dupIgnore;
  bool CaseSensitive() const { return case_sensitive_; }
  void SetCaseSensitive(bool value);
  // When set, Delete, Clear, PutObject and the destructor free the objects.
  bool OwnsObjects = false;
  void Sort();
  void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);

  // "name=value" access.
  std::string Names(int index) const;
  std::string Values(std::string_view name) const;
  void SetValue(std::string_view name, const std::string& value);
  std::string ValueFromIndex(int index) const;

  // Lines joined by CR LF, each line followed by CR LF; SetText splits at CR LF, LF or CR.
  std::string Text() const;
  void SetText(std::string_view text);
  // Comma-separated, items with blanks, commas or quotes in double quotes ("" doubles).
  std::string CommaText() const;
  void SetCommaText(std::string_view text);
  std::string DelimitedText(char delimiter, char quote) const;
  void SetDelimitedText(std::string_view text, char delimiter, char quote);

  void LoadFromFile(const std::string& file_name);  // read-only, deny-write
  void LoadFromStream(class TStream& stream);       // from the current position to the end
  void SaveToFile(const std::string& file_name) const;  // each line + CR LF
  void SaveToStream(class TStream& stream) const;

  int Capacity() const { return static_cast<int>(items_.capacity()); }
  void SetCapacity(int capacity);
  void BeginUpdate() { ++update_count_; }
  void EndUpdate();
  TNotifyEvent OnChange;

 private:
  struct Item {
    std::string text;
    TObject* object = nullptr;
  };
  int Compare(std::string_view a, std::string_view b) const;
  void Changed();
  void FreeObject(TObject* object);

  std::vector<Item> items_;
  bool sorted_ = false;
  bool case_sensitive_ = false;
  int update_count_ = 0;
};

using TStrings = TStringList;

class TCollection;

class TCollectionItem : public TPersistent {
 public:
  explicit TCollectionItem(TCollection* collection);
  ~TCollectionItem() override;
  TCollection* Collection() const { return collection_; }
  int Index() const;
  void SetIndex(int index);
  int ID() const { return id_; }
  virtual std::string DisplayName() const { return ClassName(); }

 private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
  int id_ = 0;
};

// Owns its items; Add creates an item through the factory given at construction.
class TCollection : public TPersistent {
 public:
  using Factory = std::function<TCollectionItem*(TCollection*)>;
  explicit TCollection(Factory factory);
  ~TCollection() override;
  int Count() const { return static_cast<int>(items_.size()); }
  TCollectionItem* Items(int index) const;
  TCollectionItem* Add();
  TCollectionItem* Insert(int index);
  void Delete(int index);
  void Clear();
  TCollectionItem* FindItemID(int id) const;
  void BeginUpdate() { ++update_count_; }
  void EndUpdate();

 protected:
  virtual void Update(TCollectionItem* item) { (void)item; }

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item);
  void RemoveItem(TCollectionItem* item);
  Factory factory_;
  std::vector<TCollectionItem*> items_;
  int next_id_ = 0;
  int update_count_ = 0;
};

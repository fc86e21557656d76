#pragma once

// Long-lived roots of a realm, kept in one place so that they are released in
// reverse order of creation and always before the context is destroyed.

#include <js/RootingAPI.h>
#include <js/Value.h>

#include <memory>
#include <vector>

namespace leafcast::sm {

template <typename T>
class RootList {
 public:
  explicit RootList(JSContext* cx) : cx_(cx) {}
  ~RootList() { Clear(); }
  RootList(const RootList&) = delete;
  RootList& operator=(const RootList&) = delete;

  JS::PersistentRooted<T>& Add(T value) {
    roots_.push_back(std::make_unique<JS::PersistentRooted<T>>(cx_, value));
    return *roots_.back();
  }
  size_t size() const { return roots_.size(); }
  JS::PersistentRooted<T>& operator[](size_t i) { return *roots_[i]; }

  // Drops every root that holds `value`.
  void Remove(T value) {
    std::erase_if(roots_, [&](const auto& root) { return root->get() == value; });
  }

  void Clear() {
    while (!roots_.empty()) roots_.pop_back();
  }

 private:
  JSContext* cx_;
  std::vector<std::unique_ptr<JS::PersistentRooted<T>>> roots_;
};

}  // namespace leafcast::sm

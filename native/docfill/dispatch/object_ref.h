#pragma once

#include <utility>

namespace docfill {

// An owned, counted reference to a reference-counted object (addRef/release), like a COM
// smart pointer. Moving passes the reference on; destruction releases it.
template <typename T>
class CountedRef {
public:
  CountedRef() = default;
  CountedRef(std::nullptr_t) {}
  // Takes over a reference the caller already holds.
  static CountedRef adopt(T* object) {
    CountedRef ref;
    ref.object_ = object;
    return ref;
  }
  // Takes a new reference of its own.
  static CountedRef share(T* object) {
    if (object) object->addRef();
    return adopt(object);
  }

  CountedRef(const CountedRef& other) : object_(other.object_) {
    if (object_) object_->addRef();
  }
  CountedRef(CountedRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  CountedRef& operator=(CountedRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~CountedRef() { reset(); }

  void reset() noexcept {
    if (T* old = std::exchange(object_, nullptr)) old->release();
  }
  // Gives the reference up to the caller, who releases it.
  T* detach() noexcept { return std::exchange(object_, nullptr); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(const CountedRef&) const = default;

private:
  T* object_ = nullptr;
};

}  // namespace docfill

// Events of the framework layer: an object pointer bound to one of its member functions.
// A delegate is two words, compares equal when it names the same object and method, and is
// cleared by assigning {}. Bind with TDelegate<void(int)>::Bind<&TFoo::Method>(&foo).
#pragma once

namespace vcl {

template <class Signature>
class TDelegate;

template <class R, class... Args>
class TDelegate<R(Args...)> {
 public:
  constexpr TDelegate() = default;

  template <auto Method, class T>
  static TDelegate Bind(T* Object) {
    TDelegate Result;
    Result.Object_ = Object;
    Result.Thunk_ = &CallMember<T, Method>;
    return Result;
  }

  explicit operator bool() const { return Thunk_ != nullptr; }
  void* Object() const { return Object_; }

  // Calls the bound method; an unbound delegate is not called (callers test it first).
  R operator()(Args... A) const { return Thunk_(Object_, A...); }

  friend bool operator==(const TDelegate& L, const TDelegate& R2) {
    return L.Object_ == R2.Object_ && L.Thunk_ == R2.Thunk_;
  }

 private:
  using ThunkProc = R (*)(void*, Args...);

  template <class T, auto Method>
  static R CallMember(void* Object, Args... A) {
    return (static_cast<T*>(Object)->*Method)(A...);
  }

  void* Object_ = nullptr;
  ThunkProc Thunk_ = nullptr;
};

}  // namespace vcl

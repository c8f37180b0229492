// The readable name of a C++ type, for messages and text forms: a component's design name when the
// type declares one, otherwise the compiler's name for it ("int", "std::string").
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace Framework {

template <class T>
std::string TypeName() {
  if constexpr (requires { T::kTypeName; }) {
    return std::string(T::kTypeName);
  } else {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                                     &std::free);
    if (status != 0 || !name) return typeid(T).name();
    std::string text = name.get();
    // The standard library's inline namespace and default arguments say nothing to a reader.
    if (text.starts_with("std::__cxx11::basic_string<char")) return "std::string";
    return text;
  }
}

}  // namespace Framework

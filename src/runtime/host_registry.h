#pragma once

// The names a host registers with a script object: functions, classes,
// objects, variables, constants and types, looked up without regard to case.
// Entries are shared and immutable once registered, so contexts on other
// threads may hold on to them.

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/prototype.h"
#include "runtime/script_call.h"

namespace leafcast {

class TfsClassVariable;

Text LowerAscii(TextView name);
Text UpperAscii(TextView name);

struct HostMethod {
  Prototype proto;
  Text upper_name;
  TfsMethodEvent event;
  std::vector<bool> var_flags;
  bool has_var = false;
};

std::shared_ptr<const HostMethod> MakeHostMethod(TextView prototype, TfsMethodEvent event);

struct HostProperty {
  Text name;
  Text upper_name;
  Text type;
  TfsGetPropEvent getter;
  TfsSetPropEvent setter;  // empty: read-only
};

struct HostDefaultProperty {
  Text name;
  Text index_type;
  Text type;
  Text get_name;  // "NAME.GET"
  Text set_name;  // "NAME.SET"
  TfsMethodEvent event;
};

// A host class as scripts see it: properties, indexed default properties,
// methods and a constructor. Register every member before the first script
// that uses the class compiles.
class TfsClassVariable {
 public:
  TfsClassVariable(Text name, Text ancestor)
      : name_(std::move(name)), ancestor_(std::move(ancestor)) {}

  // A property; without a setter it is read-only.
  void AddProperty(TextView name, TextView type, TfsGetPropEvent getter,
                   TfsSetPropEvent setter = nullptr);
  // An indexed property; `obj.Name[i]` reads reach the event as "NAME.GET"
  // with the index as parameter 0; writes as "NAME.SET" with the value at
  // GetVParam(Count()). The first one registered also answers `obj[i]`.
  void AddDefaultProperty(TextView name, TextView index_type, TextView type, TfsMethodEvent event);
  // A method by prototype text; the event gets the instance and class name.
  void AddMethod(TextView prototype, TfsMethodEvent event);
  // The constructor, by prototype text ("constructor Create(...)"); scripts
  // call it as `new Class(...)`. The event returns the new object's handle.
  void AddConstructor(TextView prototype, TfsMethodEvent event);

  const Text& Name() const { return name_; }
  const Text& Ancestor() const { return ancestor_; }

  struct Member {
    std::shared_ptr<const HostProperty> property;
    std::shared_ptr<const HostDefaultProperty> indexed;
    std::shared_ptr<const HostMethod> method;
  };
  // A member by name without regard to case; nullptr when none.
  const Member* FindMember(TextView name) const;
  const HostDefaultProperty* FirstDefaultProperty() const { return first_default_.get(); }
  const std::shared_ptr<const HostMethod>& Constructor() const { return constructor_; }

 private:
  Text name_;
  Text ancestor_;
  std::map<Text, Member> members_;  // by lower-case name
  std::shared_ptr<const HostDefaultProperty> first_default_;
  std::shared_ptr<const HostMethod> constructor_;
};

enum class TfsTypeKind { kArray, kRecord, kEnum, kOther };

struct HostValue {
  Text name;
  Text type;
  Variant value;
  bool is_const = false;
};

class HostRegistry {
 public:
  struct Entry {
    std::shared_ptr<const HostMethod> method;
    std::shared_ptr<TfsClassVariable> klass;
    std::shared_ptr<const HostValue> value;  // variable or constant
    std::optional<ObjectHandle> object;
    Text object_name;
    std::optional<TfsTypeKind> type;
    Text type_name;
    bool module = false;  // survives Clear
  };

  void AddMethod(std::shared_ptr<const HostMethod> method, bool module);
  TfsClassVariable& AddClass(TextView name, TextView ancestor, bool module);
  void AddObject(TextView name, ObjectHandle object, bool module);
  void AddValue(TextView name, TextView type, Variant value, bool is_const, bool module);
  void AddType(TextView name, TfsTypeKind kind, bool module);

  // Drops every entry not registered by a module.
  void ClearNonModule();

  const Entry* Find(TextView name) const;
  // Entries in registration order, for replaying objects and values.
  std::vector<const Entry*> Ordered() const;

 private:
  Entry& Slot(TextView name, bool module);

  std::map<Text, Entry> entries_;  // by lower-case name
  std::vector<Text> order_;
};

}  // namespace leafcast

/*
 * Holds what a host registers, keyed by the ASCII-lowercased name so that lookups ignore case;
 * methods and properties also keep an upper-cased form of their name. Registering a name that is
 * already present replaces its whole entry but keeps the name's first position in the order list,
 * and Ordered walks the entries in that order. Class members sit in a map inside each class, keyed
 * the same way. ClearNonModule removes the entries not made by modules and then trims the order
 * list, because Ordered expects every key in that list to still have an entry.
 */
#include "runtime/host_registry.h"

#include <algorithm>

namespace leafcast {

// Only ASCII A–Z are folded, so "Lg" and "LG" give the same key "lg", but an accented capital and
// its small letter stay two different keys.
Text LowerAscii(TextView name) {
  Text out(name);
  for (auto& c : out) {
    if (c >= u'A' && c <= u'Z') c += 32;
  }
  return out;
}

Text UpperAscii(TextView name) {
  Text out(name);
  for (auto& c : out) {
    if (c >= u'a' && c <= u'z') c -= 32;
  }
  return out;
}

// Builds the shared method record once; from then on it is only read. The prototype's name gives
// both the registry key and upper_name.
std::shared_ptr<const HostMethod> MakeHostMethod(TextView prototype, TfsMethodEvent event) {
  auto m = std::make_shared<HostMethod>();
  m->proto = ParsePrototype(prototype);
  m->upper_name = UpperAscii(m->proto.name);
  m->event = std::move(event);
  // var_flags lists, for each declared parameter in order, whether it is a var parameter, so
  // callers can check a position without reading the prototype again.
  for (const auto& p : m->proto.params) m->var_flags.push_back(p.is_var);
  m->has_var = m->proto.HasVarParams();
  return m;
}

void TfsClassVariable::AddProperty(TextView name, TextView type, TfsGetPropEvent getter,
                                   TfsSetPropEvent setter) {
  auto p = std::make_shared<HostProperty>();
  p->name = Text(name);
  p->upper_name = UpperAscii(name);
  p->type = Text(type);
  p->getter = std::move(getter);
  p->setter = std::move(setter);
  // Any member with the same lower-case name is replaced, whatever its kind, so a property and a
  // method of one class cannot share a name.
  members_[LowerAscii(name)] = Member{std::move(p), nullptr, nullptr};
}

void TfsClassVariable::AddDefaultProperty(TextView name, TextView index_type, TextView type,
                                          TfsMethodEvent event) {
  auto p = std::make_shared<HostDefaultProperty>();
  p->name = Text(name);
  p->index_type = Text(index_type);
  p->type = Text(type);
  p->get_name = UpperAscii(name) + u".GET";
  p->set_name = UpperAscii(name) + u".SET";
  p->event = std::move(event);
  // Only the first indexed property registered becomes the default that answers `obj[i]`; later
  // ones are reachable only by name.
  if (!first_default_) first_default_ = p;
  members_[LowerAscii(name)] = Member{nullptr, std::move(p), nullptr};
}

void TfsClassVariable::AddMethod(TextView prototype, TfsMethodEvent event) {
  auto m = MakeHostMethod(prototype, std::move(event));
  members_[LowerAscii(m->proto.name)] = Member{nullptr, nullptr, m};
}

void TfsClassVariable::AddConstructor(TextView prototype, TfsMethodEvent event) {
  // Calling this again replaces the earlier constructor.
  constructor_ = MakeHostMethod(prototype, std::move(event));
}

const TfsClassVariable::Member* TfsClassVariable::FindMember(TextView name) const {
  auto it = members_.find(LowerAscii(name));
  return it == members_.end() ? nullptr : &it->second;
}

// Returns the entry for a name, creating it if needed. A new key is appended to order_, and an
// existing one keeps its place.
HostRegistry::Entry& HostRegistry::Slot(TextView name, bool module) {
  Text key = LowerAscii(name);
  auto [it, inserted] = entries_.try_emplace(key);
  if (inserted) {
    order_.push_back(key);
  } else {
    // A repeated registration starts from an empty Entry, so registering variable "X" after method
    // "x" drops the method instead of keeping both under one name.
    it->second = Entry{};
  }
  it->second.module = module;
  return it->second;
}

void HostRegistry::AddMethod(std::shared_ptr<const HostMethod> method, bool module) {
  Slot(method->proto.name, module).method = std::move(method);
}

// The returned reference points into the shared class object, so members added through it also
// reach scripts that already hold that class.
TfsClassVariable& HostRegistry::AddClass(TextView name, TextView ancestor, bool module) {
  auto& e = Slot(name, module);
  e.klass = std::make_shared<TfsClassVariable>(Text(name), Text(ancestor));
  return *e.klass;
}

void HostRegistry::AddObject(TextView name, ObjectHandle object, bool module) {
  auto& e = Slot(name, module);
  e.object = std::move(object);
  e.object_name = Text(name);
}

void HostRegistry::AddValue(TextView name, TextView type, Variant value, bool is_const,
                            bool module) {
  auto v = std::make_shared<HostValue>();
  v->name = Text(name);
  v->type = Text(type);
  v->value = std::move(value);
  v->is_const = is_const;
  Slot(name, module).value = std::move(v);
}

void HostRegistry::AddType(TextView name, TfsTypeKind kind, bool module) {
  auto& e = Slot(name, module);
  e.type = kind;
  e.type_name = Text(name);
}

// erase_if on the map and on the vector come from C++20; the second pass keeps order_ in step with
// entries_.
void HostRegistry::ClearNonModule() {
  std::erase_if(entries_, [](const auto& kv) { return !kv.second.module; });
  std::erase_if(order_, [this](const Text& key) { return !entries_.contains(key); });
}

const HostRegistry::Entry* HostRegistry::Find(TextView name) const {
  auto it = entries_.find(LowerAscii(name));
  return it == entries_.end() ? nullptr : &it->second;
}

// at() would throw for a key that has no entry, which is why ClearNonModule prunes order_. The
// pointers stay valid across later insertions into the map, but not past an erase of their entry.
std::vector<const HostRegistry::Entry*> HostRegistry::Ordered() const {
  std::vector<const Entry*> out;
  for (const auto& key : order_) out.push_back(&entries_.at(key));
  return out;
}

}  // namespace leafcast

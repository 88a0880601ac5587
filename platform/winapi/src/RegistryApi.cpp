// The registry calls over RegistryFile, with the process's key handles.
#include <cstring>
#include <map>
#include <mutex>

#include "RegistryFile.h"
#include "winapi/registry.h"

namespace {

// What a handle stands for: a path, not a pointer into a store. Each call looks the path up again
// in the file, so a handle to a deleted key stays in the table and later queries give
// ERROR_FILE_NOT_FOUND.
struct OpenKey {
  std::string path;
  REGSAM access;
};

// lock guards both keys and next.
struct KeyTable {
  std::mutex lock;
  std::map<HKEY, OpenKey> keys;
  // Insert adds 4 before use, so the first handle given out is 0x104.
  HKEY next = 0x100;
};

KeyTable& Keys() {
  static KeyTable* table = new KeyTable;  // outlives static destructors
  return *table;
}

// Null for a handle that is not a predefined root, so callers also use it as the test for one.
const char* RootName(HKEY key) {
  switch (key) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS: return "HKEY_USERS";
    default: return nullptr;
  }
}

bool LookUp(HKEY key, OpenKey* out) {
  // Roots have no table entry, so they are answered before the lock is taken, with full access.
  if (const char* root = RootName(key)) {
    *out = OpenKey{root, KEY_ALL_ACCESS};
    return true;
  }
  KeyTable& table = Keys();
  // The entry is copied out under the lock, so the caller can go on using it while another thread
  // closes the handle.
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.keys.find(key);
  if (it == table.keys.end()) return false;
  *out = it->second;
  return true;
}

HKEY Insert(const std::string& path, REGSAM access) {
  KeyTable& table = Keys();
  std::lock_guard<std::mutex> guard(table.lock);
  // Steps on until the number is free. After the wrap to 0x104, handles that are still open are
  // passed over, so two open keys do not share a number.
  do {
    table.next += 4;
    if (table.next >= 0x7FFFFFF0u) table.next = 0x104;
  } while (table.keys.count(table.next) != 0);
  table.keys[table.next] = OpenKey{path, access};
  return table.next;
}

// The full path of subKey under an open key: names joined with "\"; an
// empty name inside the path, or a leading "\", is refused.
LONG FullPath(HKEY key, LPCSTR subKey, OpenKey* out) {
  // LookUp fills out with the parent's path and access; the path is then extended in place.
  // Callers that issue a new handle store the desired access instead.
  if (!LookUp(key, out)) return ERROR_INVALID_HANDLE;
  // No name means the key itself, so opening with an empty subKey gives a second handle to the
  // same key.
  if (subKey == nullptr || *subKey == '\0') return ERROR_SUCCESS;
  std::string rest = subKey;
  // One trailing "\" is dropped: "a\b\" becomes "a\b". A lone "\" becomes empty and is refused on
  // the next line.
  if (rest.back() == '\\') rest.pop_back();
  if (rest.empty() || rest.front() == '\\' || rest.find("\\\\") != std::string::npos) return ERROR_BAD_PATHNAME;
  out->path += "\\" + rest;
  return ERROR_SUCCESS;
}

// Null and "" fold to the same empty name, which is the key's default value.
std::string FoldName(LPCSTR name) { return RegistryStore::Fold(name != nullptr ? name : ""); }

}  // namespace

// The desired access is not judged here; it is stored with the handle, and the query and set calls
// test it later.
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM desired, PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  OpenKey target;
  LONG status = FullPath(key, subKey, &target);
  if (status != ERROR_SUCCESS) return status;
  RegistryStore store;
  if (!RegistryFile::Read(&store)) return ERROR_ACCESS_DENIED;
  if (!store.HasKey(target.path)) return ERROR_FILE_NOT_FOUND;
  *result = Insert(target.path, desired);
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM desired, const void*, PHKEY result,
                        DWORD* disposition) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  OpenKey target;
  LONG status = FullPath(key, subKey, &target);
  if (status != ERROR_SUCCESS) return status;
  bool created = false;
  // The handle is issued after the change has reached the file, so a failed write leaves no open
  // key behind. An existing key also returns ERROR_SUCCESS here, with created left false.
  status = RegistryFile::Change([&](RegistryStore& store) {
    created = store.AddKey(target.path);
    return ERROR_SUCCESS;
  });
  if (status != ERROR_SUCCESS) return status;
  if (disposition != nullptr) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = Insert(target.path, desired);
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize) {
  OpenKey open;
  if (!LookUp(key, &open)) return ERROR_INVALID_HANDLE;
  if ((open.access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
  if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
  // The file is read afresh for each query, so changes by other processes are seen at once.
  RegistryStore store;
  if (!RegistryFile::Read(&store)) return ERROR_ACCESS_DENIED;
  auto k = store.keys.find(RegistryStore::Fold(open.path));
  if (k == store.keys.end()) return ERROR_FILE_NOT_FOUND;
  auto v = k->second.values.find(FoldName(valueName));
  if (v == k->second.values.end()) return ERROR_FILE_NOT_FOUND;
  const RegistryValue& value = v->second;
  // Set before the size checks, so a caller learns the type from a size query and from
  // ERROR_MORE_DATA too.
  if (type != nullptr) *type = value.type;
  DWORD size = static_cast<DWORD>(value.data.size());
  if (data == nullptr) {
    if (dataSize != nullptr) *dataSize = size;
    return ERROR_SUCCESS;
  }
  // With 12 bytes stored and room for 8, nothing is copied, *dataSize becomes 12 and the caller
  // can retry with a larger buffer.
  if (*dataSize < size) {
    *dataSize = size;
    return ERROR_MORE_DATA;
  }
  memcpy(data, value.data.data(), size);
  *dataSize = size;
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
  OpenKey open;
  if (!LookUp(key, &open)) return ERROR_INVALID_HANDLE;
  if ((open.access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
  if (data == nullptr && dataSize != 0) return ERROR_INVALID_PARAMETER;
  // The key is looked up inside the change, under the file's lock, because another process may
  // have deleted it since the handle was opened.
  return RegistryFile::Change([&](RegistryStore& store) -> LONG {
    auto k = store.keys.find(RegistryStore::Fold(open.path));
    if (k == store.keys.end()) {
      // The root keys always exist; a deleted key takes no values.
      if (RootName(key) == nullptr) return ERROR_FILE_NOT_FOUND;
      k = store.keys.emplace(RegistryStore::Fold(open.path), RegistryKey{open.path, {}}).first;
    }
    RegistryValue& value = k->second.values[FoldName(valueName)];
    // The first spelling stays: setting "Path" and then "PATH" changes one value, still named
    // "Path".
    if (value.name.empty()) value.name = valueName != nullptr ? valueName : "";
    value.type = type;
    value.data.assign(reinterpret_cast<const char*>(data), dataSize);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  // Without this check FullPath would accept the empty name and the handle's own key would be
  // deleted.
  if (subKey == nullptr || *subKey == '\0') return ERROR_BAD_PATHNAME;
  OpenKey target;
  LONG status = FullPath(key, subKey, &target);
  if (status != ERROR_SUCCESS) return status;
  return RegistryFile::Change([&](RegistryStore& store) -> LONG {
    auto k = store.keys.find(RegistryStore::Fold(target.path));
    if (k == store.keys.end()) return ERROR_FILE_NOT_FOUND;
    // Tested under the same lock as the erase, so no other process can add a subkey in between.
    // The key's values go with it.
    if (store.HasSubKeys(target.path)) return ERROR_ACCESS_DENIED;
    store.keys.erase(k);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegCloseKey(HKEY key) {
  // Roots are not in the table, so erasing one would wrongly report an invalid handle.
  if (RootName(key) != nullptr) return ERROR_SUCCESS;
  KeyTable& table = Keys();
  std::lock_guard<std::mutex> guard(table.lock);
  return table.keys.erase(key) != 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// The lock that makes one change of a hive whole against other processes. A change
// reads the file, changes one value and replaces the file; another process's change
// made between that read and that replace would be undone. The lock lies on a file of
// its own beside the hive, because the hive itself is a new file after every write.
#pragma once

#include <cstdint>
#include <string>

namespace plataforma {

class CerrojoColmena {
 public:
  // Waits until this process holds the lock of that hive file, whose folder must
  // exist. Throws ErrorRegistro when the lock file cannot be opened.
  explicit CerrojoColmena(const std::u16string& archivoColmena);
  ~CerrojoColmena();
  CerrojoColmena(const CerrojoColmena&) = delete;
  CerrojoColmena& operator=(const CerrojoColmena&) = delete;

 private:
  intptr_t manejador_;
};

}  // namespace plataforma

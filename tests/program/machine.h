// The machine every program test (and the program's benchmarks) starts
// on: a Windows-like one with the program at C:\Tools\Orvel.exe.
#pragma once

#include "platform/fake/fake_system.h"

namespace orvel {

inline void LayOutMachine(FakeSystem& system) {
  system.AddFolder(u"C:");
  system.AddFolder(u"C:\\Tools");
  system.AddFolder(u"C:\\notes");
  system.SetProgramPath(u"C:\\Tools\\Orvel.exe");
  system.SetDocumentsFolder(u"C:\\Users\\u\\Documents");
  system.AddFolder(u"C:\\Users\\u\\AppData");
  system.AddFolder(u"C:\\Users\\u\\AppData\\Local");
  system.AddFolder(u"C:\\Users\\u\\AppData\\Local\\Temp");
  system.SetTemporaryFolder(u"C:\\Users\\u\\AppData\\Local\\Temp\\");
  system.SetPrivateDataFolder(u"C:\\Users\\u\\AppData\\Local");
  system.AddFolder(u"C:\\Users\\u");
  system.SetCurrentFolder(u"C:\\Users\\u");
  system.SetLocalTime({2018, 3, 7, 14, 5, 9});
  system.SetMonotonicMilliseconds(5'000'000);
}

}  // namespace orvel

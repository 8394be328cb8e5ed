// Creates plug-in instances through CreatePlugInstance for in-process tests and destroys any
// that a test leaves, checking that nothing of them stays in the process-wide lists.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PlugEntry.h"
#include "RecordingHost.h"
#include "TestPlug.h"

class PlugFixture : public ::testing::Test {
 protected:
  void* Create(TRecordingHost& Host, int32_t Tag) {
    void* Plug = CreatePlugInstance(Host.Object(), Tag);
    if (Plug) Live.push_back(Plug);
    return Plug;
  }
  void Destroy(void* Plug) {
    std::erase(Live, Plug);
    SlotsOf(Plug).DestroyInstance(Plug);
  }
  static TTestPlug& AsTestPlug(void* Plug) { return *static_cast<TTestPlug*>(static_cast<TVelvoPlug*>(Plug)); }

  void TearDown() override {
    while (!Live.empty()) Destroy(Live.back());
    ASSERT_NE(PlugHelper, nullptr);
    EXPECT_EQ(PlugHelper->Instances.Count, 0);
    EXPECT_EQ(PlugHelper->ShownEditors.Count, 0);
  }

  std::vector<void*> Live;
};

#pragma once
// What a long paint calls every 32 sub-scanlines so that sound output keeps
// flowing. It must not touch the display list.
namespace lumora {

class MixerService {
 public:
  virtual ~MixerService() = default;
  virtual void serviceDuringPaint() {}
};

}  // namespace lumora

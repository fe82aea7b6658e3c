#pragma once
// The steps of the frame loop that belong to devices and connections:
// camera, microphone, the settings panel, server transports, local
// connections, shared objects, remote calls and printing. No part of the
// player implements them yet; the defaults do nothing, so the loop runs
// complete without them.
#include <cstdint>

namespace lumora {

class ConnectionsPort {
 public:
  virtual ~ConnectionsPort() = default;

  // Camera, microphone, settings panel, ended server transports, and every
  // connection with its streams. True when a new video picture arrived.
  virtual bool serviceDevicesAndConnections(int32_t now) { return false; }
  virtual void serviceLocalConnections() {}

  // After the frames of a tick, in this order (between the loading steps:
  // see Player::tick).
  virtual void sendSharedObjectUpdates() {}
  virtual void sendRemoteCalls() {}
  virtual void finishPrintJob() {}

  // The player closes: printing and every connection stop.
  virtual void stopAll() {}
};

}  // namespace lumora

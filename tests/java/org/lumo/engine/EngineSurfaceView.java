package org.lumo.engine;

import hiddentest.Recorder;

/** Stand-in for the engine's surface view: the multi-touch switch. */
public class EngineSurfaceView {
    public static void multitouchon() { Recorder.record("EngineSurfaceView.multitouchon()"); }
    public static void multitouchoff() { Recorder.record("EngineSurfaceView.multitouchoff()"); }
}

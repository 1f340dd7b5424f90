// A lighting SDK client that nobody here wrote (the openrgb-sdk package from the npm registry)
// against the running program: reads the controller, sets a built-in mode, drives every LED 200
// times and single LEDs, and leaves without saying goodbye. Prints one "name: value" line per
// finding for the test to check; exits non-zero on the first thing that is wrong.
// Usage: node sdk-client.js <node_modules folder> <port> <mode name>
const path = require("path");
const { Client } = require(path.join(process.argv[2], "openrgb-sdk"));
const port = Number(process.argv[3]);
const modeName = process.argv[4];

function fail(why) {
    console.error("sdk-client: " + why);
    process.exit(1);
}

async function main() {
    const client = new Client("keystead-test", port, "127.0.0.1");
    await client.connect(5000);
    console.log("protocol: " + client.protocolVersion);
    const count = await client.getControllerCount();
    if (count !== 1) fail("controllers: " + count);
    const device = await client.getControllerData(0);
    if (device.type !== 5) fail("type " + device.type);
    console.log("name: " + device.name);
    console.log("leds: " + device.leds.length);
    console.log("first_led: " + device.leds[0].name);
    const zone = device.zones[0];
    if (!zone || !zone.matrix || zone.matrix.height < 1) fail("no matrix zone");
    console.log("matrix: " + zone.matrix.height + "x" + zone.matrix.width);
    console.log("modes: " + device.modes.map((m) => m.name).join(","));

    // A built-in mode, with the highest speed it takes.
    const mode = device.modes.find((m) => m.name.toLowerCase() === modeName.toLowerCase());
    if (!mode) fail("no mode " + modeName);
    await client.updateMode(0, { id: mode.id, speed: mode.speedMax || undefined });
    let after = await waitFor(client, (d) => d.modes[d.activeMode].name === mode.name);
    console.log("active_after_mode: " + after.modes[after.activeMode].name);

    // The direct mode: every LED, 200 frames, then two single LEDs.
    client.setCustomMode(0);
    const n = device.leds.length;
    let last = [];
    for (let frame = 0; frame < 200; ++frame) {
        last = [];
        for (let i = 0; i < n; ++i) last.push({ red: (frame + i) % 256, green: 255 - (frame % 256), blue: (i * 7) % 256 });
        client.updateLeds(0, last);
        if (frame % 20 === 19) await new Promise((r) => setTimeout(r, 10));
    }
    // The final picture: one colour everywhere but two single LEDs.
    client.updateLeds(0, Array.from({ length: n }, () => ({ red: 0x12, green: 0x34, blue: 0x56 })));
    client.updateSingleLed(0, 0, { red: 0xFF, green: 0x00, blue: 0x00 });
    client.updateSingleLed(0, 1, { red: 0x00, green: 0xFF, blue: 0x00 });
    after = await waitFor(client, (d) => d.colors[1].green === 0xFF && d.modes[d.activeMode].name === "Direct");
    console.log("active_after_leds: " + after.modes[after.activeMode].name);
    console.log("led0: " + JSON.stringify(after.colors[0]));
    // Abruptly: no goodbye, the socket just goes.
    client.socket.destroy();
    console.log("done: 1");
}

// Reads the controller until `test` holds (the program applies changes on its own threads).
async function waitFor(client, test) {
    for (let i = 0; i < 300; ++i) {
        const d = await client.getControllerData(0);
        if (test(d)) return d;
        await new Promise((r) => setTimeout(r, 100));
    }
    fail("the controller never showed the change");
}

main().catch((e) => fail(String(e && e.stack ? e.stack : e)));

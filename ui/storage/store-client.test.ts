import { describe, expect, it } from 'vitest';
import { createHostStoreClient, decodeStoreGet, STORE_BAD_REPLY } from './store-client';

describe('host store client', () => {
  it('sends the store commands with their named arguments', async () => {
    const sent: Array<[string, Record<string, unknown>]> = [];
    const replies: Record<string, unknown> = {
      store_load: 3,
      store_get: [['1F600'], true],
      store_set: null,
      store_save: null,
      store_reload: null,
    };
    const client = createHostStoreClient(async (name, args) => {
      sent.push([name, args]);
      return replies[name];
    });

    const rid = await client.load('glyphery-store.json');
    expect(await client.get(rid, 'favorites')).toEqual({ value: ['1F600'], exists: true });
    await client.set(rid, 'favorites', ['1F44B']);
    await client.save(rid);
    await client.reload(rid);
    expect(sent).toEqual([
      ['store_load', { path: 'glyphery-store.json' }],
      ['store_get', { rid: 3, key: 'favorites' }],
      ['store_set', { rid: 3, key: 'favorites', value: ['1F44B'] }],
      ['store_save', { rid: 3 }],
      ['store_reload', { rid: 3 }],
    ]);
  });

  it('passes the host’s error value on', async () => {
    const client = createHostStoreClient(async () => {
      throw 'unknown_store';
    });
    await expect(client.get(9, 'favorites')).rejects.toBe('unknown_store');
  });

  it('fails on a store handle that is not a number', async () => {
    const client = createHostStoreClient(async () => 'seven');
    await expect(client.load('glyphery-store.json')).rejects.toBe(STORE_BAD_REPLY);
  });

  it.each([
    [[null, false], { value: undefined, exists: false }],
    [[null, true], { value: null, exists: true }],
    [[{ recent: false }, true], { value: { recent: false }, exists: true }],
  ])('decodes the get reply %j', (reply, entry) => {
    expect(decodeStoreGet(reply)).toEqual(entry);
  });

  it.each([null, { value: 1, exists: true }, [1], [1, 'yes']])('refuses the get reply %j', (reply) => {
    expect(() => decodeStoreGet(reply)).toThrow();
  });
});

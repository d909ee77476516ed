/** Whether a promise has settled, and how, read without waiting on the clock. */
export async function promiseState(promise: Promise<unknown>) {
  const pending = Symbol('pending');
  try {
    const value = await Promise.race([promise, Promise.resolve().then(() => pending)]);
    return value === pending ? 'pending' : { value };
  } catch (error) {
    return { error };
  }
}
